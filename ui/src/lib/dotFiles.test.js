// Tests of hiding dot files, in a listing and in a growing search.
import { describe, expect, it } from "vitest";
import { hideDotFiles, visibleEntries } from "./dotFiles.js";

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

describe("hideDotFiles", () => {
  const names = (hidden) => hidden.visible.map((file) => file.name);
  const plain = [entry("a", false), entry("b", false)];
  const more = [entry(".c", true), entry("d", false)];

  it("hides the dot files of a list met for the first time", () => {
    expect(names(hideDotFiles(files, null))).toEqual(["notes.txt"]);
    expect(hideDotFiles(plain, null).visible).toBe(plain);
  });

  it("follows a list growing at its end, dot files appended or not", () => {
    const first = hideDotFiles(plain, null);
    const grown = [...plain, ...more];
    const second = hideDotFiles(grown, first);
    expect(names(second)).toEqual(["a", "b", "d"]);
    const third = hideDotFiles([...grown, entry("e", false), entry(".f", true)], second);
    expect(names(third)).toEqual(["a", "b", "d", "e"]);
    // The same entries handed over again, as a copy.
    expect(hideDotFiles([...third.files], third).visible).toBe(third.visible);
  });

  it("hands back a grown list without dot files itself", () => {
    const grown = [...plain, entry("e", false)];
    expect(hideDotFiles(grown, hideDotFiles(plain, null)).visible).toBe(grown);
  });

  it("follows one array growing in place, as a search's updates hand it on", () => {
    const list = [...plain];
    const first = hideDotFiles(list, null);
    expect(first.visible).toBe(list);
    list.push(entry("c", false));
    const second = hideDotFiles(list, first);
    expect([second.visible, second.seen]).toEqual([list, 3]);
    expect(second.visible).toBe(list);
    list.push(...more);
    const third = hideDotFiles(list, second);
    expect(names(third)).toEqual(["a", "b", "c", "d"]);
    list.push(entry("e", false));
    expect(names(hideDotFiles(list, third))).toEqual(["a", "b", "c", "d", "e"]);
    // The earlier result still says what was shown then.
    expect(names(third)).toEqual(["a", "b", "c", "d"]);
    // Handed the same array again with nothing added: nothing new.
    expect(hideDotFiles(list, hideDotFiles(list, third)).visible).toHaveLength(5);
  });

  it("looks at every entry again when the list was replaced or shrank", () => {
    const first = hideDotFiles([...plain, ...more], null);
    const other = [entry(".x", true), entry("y", false), entry("z", false)];
    expect(names(hideDotFiles(other, first))).toEqual(["y", "z"]);
    expect(names(hideDotFiles([plain[0], more[0]], first))).toEqual(["a"]);
    expect(hideDotFiles([], first).visible).toEqual([]);
  });
});
