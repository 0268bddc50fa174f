import { describe, expect, it } from "vitest";
import { RowHeights, rowRange, spacerHeight } from "./windowing.js";

// A plain model to check the tree against: offsets by summing every pitch.
function naiveOffset(pitches, index) {
  return pitches.slice(0, index).reduce((sum, pitch) => sum + pitch, 0);
}

describe("RowHeights", () => {
  it("starts from the estimate for every row", () => {
    const heights = new RowHeights(1000, 28);
    expect(heights.offsetOf(0)).toBe(0);
    expect(heights.offsetOf(10)).toBe(280);
    expect(heights.total()).toBe(28000);
    expect(heights.indexAt(0)).toBe(0);
    expect(heights.indexAt(27.9)).toBe(0);
    expect(heights.indexAt(28)).toBe(1);
    expect(heights.indexAt(-50)).toBe(0);
    expect(heights.indexAt(1e9)).toBe(999);
    expect(heights.isMeasured(3)).toBe(false);
  });

  it("agrees with plain sums after measured rows of all heights", () => {
    for (const count of [1, 2, 7, 64, 1000]) {
      const heights = new RowHeights(count, 28);
      const pitches = new Array(count).fill(28);
      let seed = count;
      for (let step = 0; step < count * 2; step++) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        const index = seed % count;
        const pitch = 28 + (seed % 5) * 24; // one to five lines
        expect(heights.set(index, pitch)).toBe(pitch - pitches[index]);
        pitches[index] = pitch;
      }
      for (let index = 0; index <= count; index++) {
        expect(heights.offsetOf(index)).toBe(naiveOffset(pitches, index));
      }
      for (let index = 0; index < count; index++) {
        const top = naiveOffset(pitches, index);
        expect(heights.indexAt(top)).toBe(index);
        expect(heights.indexAt(top + pitches[index] - 0.5)).toBe(index);
        expect(heights.isMeasured(index) || pitches[index] === 28).toBe(true);
      }
    }
  });

  it("reports no change for a row measured again at the same pitch", () => {
    const heights = new RowHeights(3, 28);
    expect(heights.set(1, 52)).toBe(24);
    expect(heights.set(1, 52)).toBe(0);
    expect(heights.isMeasured(1)).toBe(true);
    expect(heights.total()).toBe(28 + 52 + 28);
  });

  it("handles an empty list", () => {
    const heights = new RowHeights(0, 28);
    expect(heights.total()).toBe(0);
    expect(heights.indexAt(100)).toBe(0);
  });

  it("grows at its end in steps, keeping measured rows, and agrees with plain sums", () => {
    // Steps across powers of two, from nothing, of one row and of many.
    const heights = new RowHeights(0, 28);
    const pitches = [];
    let seed = 7;
    for (const count of [1, 2, 3, 5, 8, 9, 31, 32, 33, 100, 100, 257, 1000]) {
      heights.grow(count);
      while (pitches.length < count) pitches.push(28);
      for (let step = 0; step < 20; step++) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        const index = seed % count;
        const pitch = 28 + (seed % 5) * 24;
        heights.set(index, pitch);
        pitches[index] = pitch;
      }
      expect(heights.count).toBe(count);
      for (let index = 0; index <= count; index++) {
        expect(heights.offsetOf(index)).toBe(naiveOffset(pitches, index));
      }
      for (let index = 0; index < count; index++) {
        expect(heights.pitch(index)).toBe(pitches[index]);
        expect(heights.indexAt(naiveOffset(pitches, index))).toBe(index);
      }
    }
  });

  it("gives grown rows the estimate and keeps which rows were measured", () => {
    const heights = new RowHeights(3, 28);
    heights.set(1, 52);
    heights.set(2, 28);
    heights.grow(6);
    expect([0, 1, 2, 3, 4, 5].map((index) => heights.isMeasured(index))).toEqual([
      false,
      true,
      true,
      false,
      false,
      false,
    ]);
    expect(heights.total()).toBe(28 + 52 + 28 + 3 * 28);
    expect(heights.indexAt(28 + 52 + 28 + 28)).toBe(4);
    heights.set(5, 76);
    expect(heights.total()).toBe(28 + 52 + 28 + 2 * 28 + 76);
  });

  it("ignores a count that is not larger", () => {
    const heights = new RowHeights(4, 28);
    heights.set(3, 52);
    heights.grow(2);
    expect(heights.count).toBe(4);
    expect(heights.total()).toBe(3 * 28 + 52);
  });
});

describe("rowRange", () => {
  const list = () => new RowHeights(1000, 20);

  it.each([
    ["at the top", -100, 700, { start: 0, end: 36 }],
    ["in the middle", 10000, 10800, { start: 500, end: 541 }],
    ["at the very end", 19400, 20200, { start: 970, end: 1000 }],
  ])("draws the rows meeting the band %s", (_, from, to, expected) => {
    expect(rowRange(list(), from, to)).toEqual(expected);
  });

  it("draws every row meeting the band, with rows of many heights", () => {
    const heights = list();
    for (let index = 0; index < 1000; index += 3) heights.set(index, 20 + (index % 7) * 24);
    for (let from = -300; from < heights.total(); from += 97) {
      const to = from + 900;
      const { start, end } = rowRange(heights, from, to);
      for (let index = 0; index < 1000; index++) {
        const top = heights.offsetOf(index);
        const meets = top < to && top + heights.pitch(index) > from;
        if (meets) expect(index >= start && index < end).toBe(true);
      }
      expect(end - start).toBeLessThanOrEqual(Math.ceil(900 / 20) + 1);
    }
  });

  it("draws the last rows of a list that became shorter than the scroll position", () => {
    expect(rowRange(new RowHeights(12, 20), 50000, 50800)).toEqual({ start: 0, end: 12 });
    expect(rowRange(new RowHeights(100, 20), 50000, 50800)).toEqual({ start: 60, end: 100 });
  });

  it("draws nothing for an empty list and one row for a list below the band", () => {
    expect(rowRange(new RowHeights(0, 20), 0, 800)).toEqual({ start: 0, end: 0 });
    expect(rowRange(list(), -900, -100)).toEqual({ start: 0, end: 1 });
  });
});

describe("spacerHeight", () => {
  it("takes the place of the rows together with its own gap", () => {
    expect(spacerHeight(0, 3 * 28, 4) + 4).toBe(3 * 28);
    expect(spacerHeight(56, 84, 4)).toBe(24);
  });

  it("is empty for no rows", () => {
    expect(spacerHeight(100, 100, 4)).toBe(0);
  });
});
