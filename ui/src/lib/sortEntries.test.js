// Tests of the two orders of a listing and of name folding.
import { describe, expect, it } from "vitest";
import { foldName, naturalKey, orderEntries } from "./sortEntries.js";

const file = (name) => ({ name, full_path: `/d/${name}`, file_type: "file", is_dot_file: false });
const dir = (name) => ({ ...file(name), file_type: "dir" });
const unknown = (name) => ({ ...file(name), file_type: "unknown" });
const names = (entries) => entries.map((entry) => entry.name);

describe("orderEntries", () => {
  it("keeps directory order, the very same list, until sorted by name", () => {
    const files = [file("Zebra.txt"), dir("b"), file("apple.txt")];
    expect(orderEntries(files, "directory")).toBe(files);
  });

  it("puts folders first, then everything else, each in natural case-blind order", () => {
    const files = [
      file("Zebra.txt"),
      file("file10"),
      unknown("pipe"),
      dir("src"),
      file("apple.txt"),
      dir("Docs"),
      file("file2"),
      dir("archive"),
    ];
    const sorted = orderEntries(files, "name");
    expect(names(sorted)).toEqual([
      "archive",
      "Docs",
      "src",
      "apple.txt",
      "file2",
      "file10",
      "pipe",
      "Zebra.txt",
    ]);
    expect(names(files)[0]).toBe("Zebra.txt"); // the listing itself is left as it came
  });

  it.each([
    ["numbers by value", ["v10", "v9", "v1", "v100"], ["v1", "v9", "v10", "v100"]],
    ["leading zeros", ["b-010", "b-9", "b-0011"], ["b-9", "b-010", "b-0011"]],
    ["numbers inside names", ["a2b10", "a2b9", "a10b1"], ["a2b9", "a2b10", "a10b1"]],
    [
      "a prefix before its longer names",
      ["report-final", "report", "rep"],
      ["rep", "report", "report-final"],
    ],
    [
      "accents as their letters",
      ["Zoë", "zoo", "Éclair", "eclairs"],
      ["Éclair", "eclairs", "Zoë", "zoo"],
    ],
    [
      "dot files among the rest",
      [".profile", "notes", ".bashrc"],
      [".bashrc", ".profile", "notes"],
    ],
    [
      "numbers longer than a double holds",
      ["n123456789012345678902", "n123456789012345678901"],
      ["n123456789012345678901", "n123456789012345678902"],
    ],
  ])("orders %s", (_, given, expected) => {
    expect(names(orderEntries(given.map(file), "name"))).toEqual(expected);
  });

  it("gives names that fold alike one order, whatever order they came in", () => {
    const alike = ["readme", "README", "ReadMe", "readme0", "readme00"];
    const forward = names(orderEntries(alike.map(file), "name"));
    const backward = names(orderEntries(alike.slice().reverse().map(file), "name"));
    expect(forward).toEqual(backward);
    expect(forward).toEqual(["README", "ReadMe", "readme", "readme0", "readme00"]);
  });
});

describe("naturalKey and foldName", () => {
  it("makes keys that compare as people read names", () => {
    expect(foldName("Ärger-ÉTÉ")).toBe("arger-ete");
    expect(naturalKey("File2")).toBe("file0012");
    expect(naturalKey("file10")).toBe("file00210");
    expect(naturalKey("a07")).toBe(naturalKey("A7"));
    expect(naturalKey("0")).toBe("0010");
    expect(naturalKey("x") < naturalKey("x1")).toBe(true);
    // A digit still sorts against other characters as it did: "-" before it, "_" after.
    expect(naturalKey("a-") < naturalKey("a9") && naturalKey("a9") < naturalKey("a_")).toBe(true);
  });
});
