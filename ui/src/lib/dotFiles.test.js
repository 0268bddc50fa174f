import { describe, expect, it } from "vitest";
import { visibleEntries } from "./dotFiles.js";

const entry = (name, is_dot_file) => ({
  name,
  full_path: `/home/ann/${name}`,
  file_type: "file",
  is_dot_file,
});
const files = [entry(".bashrc", true), entry("notes.txt", false), entry(".cache", true)];

describe("visibleEntries", () => {
  it("hides dot files while they are not shown, keeping the order of the rest", () => {
    expect(visibleEntries(files, false).map((file) => file.name)).toEqual(["notes.txt"]);
  });

  it("shows every entry, in order, while dot files are shown", () => {
    expect(visibleEntries(files, true)).toEqual(files);
  });

  it("hands back a list without dot files itself, not a copy", () => {
    const plain = [entry("notes.txt", false), entry("report.md", false)];
    expect(visibleEntries(plain, false)).toBe(plain);
    expect(visibleEntries(files, true)).toBe(files);
  });

  it("goes by the flag, not by the name", () => {
    const flagged = [entry("plain", true), entry(".named", false)];
    expect(visibleEntries(flagged, false).map((file) => file.name)).toEqual([".named"]);
  });
});
