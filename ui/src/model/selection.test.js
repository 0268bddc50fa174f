// Tests of the selection's pure rules.
import { describe, expect, it } from "vitest";
import {
  NO_SELECTION,
  everyRow,
  keptShown,
  operands,
  ranged,
  selectionSummary,
  toggled,
} from "./selection.js";

const rows = ["a", "b", "c", "d", "e"].map((name, index) => ({
  name,
  full_path: `/f/${name}`,
  ...(index < 2 ? { size: 100 * (index + 1) } : {}),
}));
const paths = (selection) => [...selection.paths].sort();

describe("selection", () => {
  it("toggles a row in and out, making it the anchor", () => {
    const one = toggled(NO_SELECTION, "/f/b", 1);
    expect([paths(one), one.anchor]).toEqual([["/f/b"], 1]);
    const two = toggled(one, "/f/d", 3);
    expect(paths(two)).toEqual(["/f/b", "/f/d"]);
    const back = toggled(two, "/f/b", 1);
    expect([paths(back), back.anchor]).toEqual([["/f/d"], 1]);
  });

  it.each([
    ["from the focused row down", NO_SELECTION, 1, 3, false, ["/f/b", "/f/c", "/f/d"]],
    ["from the focused row up", NO_SELECTION, 3, 1, false, ["/f/b", "/f/c", "/f/d"]],
    [
      "from the anchor, replacing",
      { paths: new Set(["/f/e"]), anchor: 0 },
      4,
      1,
      false,
      ["/f/a", "/f/b"],
    ],
    [
      "from the anchor, adding",
      { paths: new Set(["/f/e"]), anchor: 0 },
      4,
      1,
      true,
      ["/f/a", "/f/b", "/f/e"],
    ],
    ["past the end, clamped", NO_SELECTION, 3, 9, false, ["/f/d", "/f/e"]],
  ])("selects a range %s", (_, before, from, to, adding, expected) => {
    expect(paths(ranged(before, rows, from, to, adding))).toEqual(expected);
  });

  it("selects every row", () => {
    expect(everyRow(rows).paths.size).toBe(5);
  });

  it("keeps the rows still shown, matched by path, and the same selection when all are", () => {
    const selection = { paths: new Set(["/f/a", "/f/gone"]), anchor: 2 };
    expect(paths(keptShown(selection, rows))).toEqual(["/f/a"]);
    expect(keptShown({ paths: new Set(["/f/gone"]), anchor: 1 }, rows)).toBe(NO_SELECTION);
    const whole = { paths: new Set(["/f/c"]), anchor: 2 };
    expect(keptShown(whole, [...rows].reverse())).toBe(whole);
  });

  it("acts on the selected rows in the order shown, or on the focused row", () => {
    const selection = { paths: new Set(["/f/d", "/f/a"]), anchor: 0 };
    expect(operands(rows, selection, 2).map((row) => row.name)).toEqual(["a", "d"]);
    expect(operands(rows, NO_SELECTION, 2).map((row) => row.name)).toEqual(["c"]);
    expect(operands([], NO_SELECTION, 0)).toEqual([]);
  });

  it("counts the selected rows and adds up the sizes known, folders left out", () => {
    const all = everyRow(rows);
    expect(selectionSummary(rows, all)).toEqual({ count: 5, bytes: 300 });
    const folder = [...rows, { name: "f", full_path: "/f/f", file_type: "dir", size: 4096 }];
    expect(selectionSummary(folder, everyRow(folder))).toEqual({ count: 6, bytes: 300 });
    const unknown = { paths: new Set(["/f/c", "/f/d"]), anchor: 2 };
    expect(selectionSummary(rows, unknown)).toEqual({ count: 2, bytes: null });
  });
});
