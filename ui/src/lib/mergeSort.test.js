// Tests of the merge sort that yields between slices of its work.
import { describe, expect, it } from "vitest";
import { mergeSortSteps } from "./mergeSort.js";

// Runs a sort to its end; returns how often it yielded.
function drain(steps) {
  let yields = 0;
  while (!steps.next().done) yields++;
  return yields;
}

// A repeatable list of small numbers, many of them equal.
function values(count, seed) {
  const list = [];
  let state = seed;
  for (let index = 0; index < count; index++) {
    state = (state * 1103515245 + 12345) % 2147483648;
    list.push(state % 97);
  }
  return list;
}

describe("mergeSortSteps", () => {
  it.each([0, 1, 2, 15, 16, 17, 33, 1000, 4099])(
    "sorts %i positions as a stable sort does",
    (count) => {
      const keys = values(count, count + 1);
      const positions = Uint32Array.from(keys.keys());
      drain(mergeSortSteps(positions, (a, b) => keys[a] - keys[b], 50));
      const expected = [...keys.keys()].sort((a, b) => keys[a] - keys[b] || a - b);
      expect(Array.from(positions)).toEqual(expected);
    },
  );

  it("yields after each slice of comparisons, and not at all for a short list", () => {
    const keys = values(5000, 7);
    const compare = (a, b) => keys[a] - keys[b];
    const many = drain(mergeSortSteps(Uint32Array.from(keys.keys()), compare, 1000));
    // About n log n comparisons: some 60,000 for 5,000 positions.
    expect(many).toBeGreaterThan(20);
    expect(drain(mergeSortSteps(Uint32Array.from([2, 1, 0]), compare))).toBe(0);
  });
});
