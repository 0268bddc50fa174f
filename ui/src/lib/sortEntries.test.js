// Tests of the two orders of a listing and of name folding.
import { describe, expect, it } from "vitest";
import {
  DIRECTORY_ORDER,
  FIRST_ORDER,
  clickedOrder,
  compareNames,
  foldName,
  naturalKey,
  orderEntries,
  orderInSlices,
  orderText,
  parseOrder,
} from "./sortEntries.js";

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

describe("sorting by a column", () => {
  const at = (name, size, modified, description = "Plain text document") => ({
    ...file(name),
    size,
    modified,
    type: description === null ? null : { mime: "x/y", description, kind: "text" },
  });
  const folder = (name, size = 4096) => ({
    ...dir(name),
    size,
    modified: 5,
    type: { mime: "inode/directory", description: "Folder", kind: "folder" },
  });
  const files = [
    at("b.txt", 1000, 300),
    folder("zeta", 10),
    at("a.txt", 20, null),
    at("c.pdf", null, 100, "PDF document"),
    folder("Alpha", 999999),
    at("d.png", 1000, 200, "PNG image"),
    at("e", 5, 300, null),
  ];
  it.each([
    [
      "size, smallest first",
      { column: "size", descending: false },
      ["Alpha", "zeta", "e", "a.txt", "b.txt", "d.png", "c.pdf"],
    ],
    [
      "size, largest first",
      { column: "size", descending: true },
      ["Alpha", "zeta", "b.txt", "d.png", "a.txt", "e", "c.pdf"],
    ],
    [
      "modified, oldest first",
      { column: "modified", descending: false },
      ["Alpha", "zeta", "c.pdf", "d.png", "b.txt", "e", "a.txt"],
    ],
    [
      "modified, newest first",
      { column: "modified", descending: true },
      ["Alpha", "zeta", "b.txt", "e", "d.png", "c.pdf", "a.txt"],
    ],
    [
      "type",
      { column: "type", descending: false },
      ["Alpha", "zeta", "c.pdf", "a.txt", "b.txt", "d.png", "e"],
    ],
    [
      "type reversed",
      { column: "type", descending: true },
      ["Alpha", "zeta", "d.png", "a.txt", "b.txt", "c.pdf", "e"],
    ],
    [
      "name reversed",
      { column: "name", descending: true },
      ["zeta", "Alpha", "e", "d.png", "c.pdf", "b.txt", "a.txt"],
    ],
  ])("by %s: folders first, missing values last, ties by name", (_, order, expected) => {
    expect(names(orderEntries(files, order))).toEqual(expected);
  });

  it("sorts Trash items by their original location in the last column, unknown ones last", () => {
    const item = (name, original_path) => ({ ...file(name), original_path, type: null });
    const items = [item("c", "/srv/b"), item("a", null), item("b", "/home/a")];
    expect(names(orderEntries(items, { column: "type", descending: false }))).toEqual([
      "b",
      "c",
      "a",
    ]);
  });

  it("keeps directory order, the very same list", () => {
    expect(orderEntries(files, DIRECTORY_ORDER)).toBe(files);
  });

  it("sorts times before 1970 and sizes beyond 2^32", () => {
    const rows = [at("new", 2 ** 40, 0), at("old", 2 ** 33, -86_400_000), at("mid", 3, -1)];
    expect(names(orderEntries(rows, { column: "modified", descending: false }))).toEqual([
      "old",
      "mid",
      "new",
    ]);
    expect(names(orderEntries(rows, { column: "size", descending: true }))).toEqual([
      "new",
      "old",
      "mid",
    ]);
  });
});

describe("orders chosen and stored", () => {
  it("reverses on a second click and starts another column in its own direction", () => {
    expect(clickedOrder(FIRST_ORDER, "name")).toEqual({ column: "name", descending: true });
    expect(clickedOrder(FIRST_ORDER, "size")).toEqual({ column: "size", descending: true });
    expect(clickedOrder(FIRST_ORDER, "modified")).toEqual({ column: "modified", descending: true });
    expect(clickedOrder({ column: "size", descending: true }, "type")).toEqual({
      column: "type",
      descending: false,
    });
    expect(clickedOrder(DIRECTORY_ORDER, "name")).toEqual(FIRST_ORDER);
  });

  it.each([
    [null, FIRST_ORDER],
    ["", FIRST_ORDER],
    ["nonsense", FIRST_ORDER],
    ["name", { column: "name", descending: false }],
    ["directory", DIRECTORY_ORDER],
    ["modified-descending", { column: "modified", descending: true }],
    ["size", { column: "size", descending: false }],
  ])("reads %j as its order, and writes it back the same", (text, order) => {
    expect(parseOrder(text)).toEqual(order);
    if (text !== null && parseOrder(text) !== FIRST_ORDER) expect(orderText(order)).toBe(text);
  });
});

describe("orderInSlices", () => {
  // Names with numbers, cases, accents and ties, folders among them, sizes repeating.
  const many = Array.from({ length: 6000 }, (_, index) => ({
    ...(index % 7 === 0
      ? dir(`Folder ${index % 300}`)
      : file(`r\u00e9sum\u00e9 ${index % 1000}.txt`)),
    size: (index * 7919) % 5000,
    modified: index % 13 === 0 ? null : (index * 104729) % 100000,
    type: null,
  }));

  it.each([
    ["name", { column: "name", descending: false }],
    ["name reversed", { column: "name", descending: true }],
    ["size", { column: "size", descending: true }],
    ["modified", { column: "modified", descending: false }],
    ["directory", DIRECTORY_ORDER],
  ])("sorts a long list by %s as orderEntries does, yielding between slices", (_, order) => {
    // A list of its own for each sort, so that neither finds the other's name order kept.
    const steps = orderInSlices([...many], order);
    let yields = 0;
    let step = steps.next();
    for (; !step.done; step = steps.next()) yields++;
    expect(step.value).toEqual(orderEntries([...many], order));
    expect(yields > 0).toBe(order.column !== "directory");
  });
});

describe("compareNames", () => {
  const byKeys = (a, b) => {
    const [ka, kb] = [naturalKey(a), naturalKey(b)];
    return ka < kb ? -1 : ka > kb ? 1 : a < b ? -1 : a > b ? 1 : 0;
  };

  it.each([
    ["file2", "file10"],
    ["file10", "file2"],
    ["File2", "file2"],
    ["b-010", "b-9"],
    ["007", "7"],
    ["a1.", "a1"],
    ["a1", "a1b"],
    ["a 1", "a1"],
    ["x9y", "x09y"],
    ["report", "report-final"],
    ["Éclair", "eclair"],
    ["a1\u0301", "a1"],
    ["v1²", "v12"],
    ["ﬁle", "file"],
    ["İx", "ix"],
    ["a".padEnd(40, "0") + "1", "a2"],
  ])("orders %j and %j as their keys do", (a, b) => {
    expect(Math.sign(compareNames(a, b))).toBe(byKeys(a, b));
    expect(Math.sign(compareNames(b, a))).toBe(byKeys(b, a));
  });

  it("agrees with the keys on many names sharing prefixes, digits and letters beyond ASCII", () => {
    let seed = 11;
    const next = (below) => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return (seed >>> 8) % below;
    };
    const parts = ["doc", "Doc", "-", "0", "1", "9", "00", "10", " ", ".", "é", "\u0301", "²", "Z"];
    const names = [];
    for (let count = 0; count < 600; count++) {
      let name = "";
      for (let part = 1 + next(6); part > 0; part--) name += parts[next(parts.length)];
      names.push(name);
    }
    for (const a of names.slice(0, 200)) {
      for (const b of names) expect(Math.sign(compareNames(a, b))).toBe(byKeys(a, b));
    }
  });
});
