// Tests of a search match's folder relative to the folder searched.
import { describe, expect, it } from "vitest";
import { resultFolder } from "./resultFolder.js";

const match = (full_path) => ({ name: full_path.slice(full_path.lastIndexOf("/") + 1), full_path });

describe("resultFolder", () => {
  it.each([
    ["a match deep below the start", "/home/ann", "/home/ann/docs/old/notes.txt", "docs/old"],
    ["a match one folder down", "/home/ann", "/home/ann/docs/notes.txt", "docs"],
    ["a match directly in the start", "/home/ann", "/home/ann/notes.txt", ""],
    ["the start itself", "/home/ann", "/home/ann", ""],
    ["a start given with a final '/'", "/home/ann/", "/home/ann/docs/x", "docs"],
    ["in such a start directly", "/home/ann/", "/home/ann/x", ""],
    ["such a start itself, whose name is empty", "/home/ann/", "/home/ann/", ""],
    ["below the root", "/", "/usr/share/locale/de", "usr/share/locale"],
    ["directly in the root", "/", "/usr", ""],
    ["a sibling whose name begins like the start", "/home/ann", "/home/anna/x", ""],
    ["a folder whose name holds spaces", "/srv", "/srv/a b/c d/e", "a b/c d"],
  ])("%s: %s, %s gives %j", (_, start, path, folder) => {
    expect(resultFolder(start, match(path))).toBe(folder);
  });

  it("gives nothing for a record whose path does not end in its name", () => {
    expect(resultFolder("/a", { name: "x", full_path: "/a/b/y" })).toBe("");
    expect(resultFolder("/a", { name: "x", full_path: "/a/c/bx" })).toBe("");
  });
});
