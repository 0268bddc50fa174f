// Tests of a large listing's first screen worked out from its compact records: the same rows,
// in the same order, as the whole list sorted, and the same records as the whole expansion.
import { describe, expect, it } from "vitest";
import { expandRecords } from "../bridge/runtime.js";
import { visibleEntries } from "./dotFiles.js";
import { expandSome, firstScreen } from "./firstScreen.js";
import { orderEntries } from "./sortEntries.js";

// A small generator of the same numbers every run.
function numbers(seed) {
  let state = seed;
  return (below) => {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    return (state >>> 8) % below;
  };
}

const TYPES = [
  ["text/plain", "Plain text document", "text"],
  ["image/png", "PNG image", "image"],
  ["text/x-log", "Plain text document", "text"],
  ["application/pdf", "PDF document", "pdf"],
];

// A listing's compact records: names that share prefixes, differ in case, accents and
// numbers, with folders, dot files, equal sizes and times, and missing values.
function listing(count, seed = 1) {
  const next = numbers(seed);
  const parts = [
    "file",
    "File",
    "report-",
    "Éclair",
    "ecl",
    "a",
    "z",
    "10",
    "2",
    "007",
    " ",
    ".",
    "_",
  ];
  const names = new Set();
  while (names.size < count) {
    let name = next(8) === 0 ? "." : "";
    for (let part = 1 + next(3); part > 0; part--) name += parts[next(parts.length)];
    names.add(name + next(30));
  }
  const list = [...names];
  const kinds = list
    .map((name) => {
      const kind = ["f", "f", "d", "u"][next(4)];
      return name.startsWith(".") ? kind.toUpperCase() : kind;
    })
    .join("");
  const half = Math.ceil(list.length / 2);
  return {
    names: list,
    kinds,
    parents: ["/one/", "/two/"],
    runs: [0, half, 1, list.length - half],
    paths: [3, "/elsewhere/spelled"],
    bytes: [5, "L3R3by//"],
    links: [2, 5, 9],
    sizes: list.map(() => (next(6) === 0 ? null : next(4) * 1000)),
    modified: list.map(() => (next(6) === 0 ? null : next(3) * 60)),
    types: list.map(() => (next(5) === 0 ? null : next(TYPES.length))),
    type_table: TYPES,
  };
}

const ORDERS = [
  { column: "name", descending: false },
  { column: "name", descending: true },
  { column: "size", descending: true },
  { column: "size", descending: false },
  { column: "modified", descending: true },
  { column: "modified", descending: false },
  { column: "type", descending: false },
  { column: "type", descending: true },
  { column: "directory", descending: false },
];

describe("firstScreen", () => {
  const compact = listing(400);
  const cases = ORDERS.flatMap((order) => [
    [order, false],
    [order, true],
  ]);

  it.each(cases)("starts as the whole list sorted: %o, dot files shown %s", (order, dots) => {
    const whole = orderEntries(visibleEntries(expandRecords(compact), dots), order);
    for (const count of [0, 1, 37, whole.length, whole.length + 5]) {
      const { indexes, rows } = firstScreen(compact, order, count, dots);
      expect(rows).toBe(whole.length);
      expect(expandSome(compact, indexes)).toEqual(whole.slice(0, count));
    }
  });

  it("counts what the folder holds as the status line does", () => {
    const records = expandRecords(compact);
    // The listing holds every kind of row the counts tell apart.
    expect(new Set(compact.kinds)).toEqual(new Set("fduFDU"));
    for (const dots of [false, true]) {
      const shown = visibleEntries(records, dots);
      const folders = shown.filter((entry) => entry.file_type === "dir").length;
      expect(firstScreen(compact, ORDERS[0], 10, dots).summary).toEqual({
        folders,
        files: shown.length - folders,
        hidden: records.length - shown.length,
      });
    }
  });

  it("puts names that fold alike in one order, and ties of a column by name", () => {
    const names = ["b", "A", "a", "B", "a2", "a10", "A02"];
    const tied = {
      names,
      kinds: "fffffff",
      parents: ["/t/"],
      runs: [0, names.length],
      paths: [],
      sizes: names.map(() => 5),
      modified: names.map(() => 0),
      types: names.map(() => null),
      type_table: [],
    };
    for (const order of ORDERS.slice(0, 4)) {
      const whole = orderEntries(expandRecords(tied), order).map((entry) => entry.name);
      const { indexes } = firstScreen(tied, order, 4, false);
      expect(indexes.map((index) => names[index])).toEqual(whole.slice(0, 4));
    }
  });
});

describe("expandSome", () => {
  it("makes the records the whole expansion makes at those places", () => {
    const compact = listing(40, 3);
    const whole = expandRecords(compact);
    const indexes = [5, 0, 3, 39, 20, 19];
    expect(expandSome(compact, indexes)).toEqual(indexes.map((index) => whole[index]));
  });
});
