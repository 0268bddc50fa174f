// Tests of the windowed entry list's arithmetic.
import { describe, expect, it } from "vitest";
import {
  MAX_LIST_HEIGHT,
  RowHeights,
  listLayout,
  rowOffsetAt,
  rowRange,
  scrollMap,
  scrollOffsetAt,
  scrollToShow,
  spacerHeight,
} from "./windowing.js";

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

describe("long lists", () => {
  const view = 800;
  const gap = 4;
  // The bench's million-entry search: far taller than the document may be.
  const million = () => new RowHeights(1_004_105, 25);
  // A list just past the cap whose rows have many heights.
  const mixed = () => {
    const heights = new RowHeights(170_000, 24);
    for (let index = 0; index < heights.count; index += 5)
      heights.set(index, 24 + (index % 9) * 20);
    return heights;
  };

  it("maps scroll one to one for lists up to the cap and draws them as before", () => {
    for (const total of [0, 5000, MAX_LIST_HEIGHT]) {
      const map = scrollMap(total, view);
      expect(map).toEqual({ total, height: total, edge: 0, scale: 1 });
      for (const offset of [-200, 0, 1234.5, total])
        expect([rowOffsetAt(map, offset), scrollOffsetAt(map, offset)]).toEqual([offset, offset]);
    }
    const heights = new RowHeights(1000, 20);
    for (let index = 0; index < 1000; index += 7) heights.set(index, 20 + (index % 4) * 30);
    for (const top of [-150, 0, 333, 9000, heights.total() - view, heights.total() + 500]) {
      const { start, end } = rowRange(heights, top - view, top + 2 * view);
      expect(listLayout(heights, top, view, view, gap)).toEqual({
        start,
        end,
        shift: 0,
        before: spacerHeight(0, heights.offsetOf(start), gap),
        after: spacerHeight(heights.offsetOf(end), heights.total(), gap),
      });
    }
  });

  it.each([
    ["the million", million],
    ["rows of many heights", mixed],
  ])("keeps the document at the cap and reaches the first and last rows (%s)", (_, make) => {
    const heights = make();
    const total = heights.total();
    expect(total).toBeGreaterThan(MAX_LIST_HEIGHT);
    const map = scrollMap(total, view);
    expect(map.height).toBe(MAX_LIST_HEIGHT);
    expect(rowOffsetAt(map, 0)).toBe(0);
    expect(rowOffsetAt(map, map.height - view)).toBe(total - view);

    const first = listLayout(heights, 0, view, view, gap);
    expect([first.start, first.shift, first.before]).toEqual([0, 0, 0]);
    const last = listLayout(heights, map.height - view, view, view, gap);
    expect([last.end, last.after]).toEqual([heights.count, 0]);
    expect(heights.offsetOf(last.end) + last.shift).toBe(map.height);

    // Everywhere between, the rows in the viewport are drawn, none above the
    // document's top, and the document stays as tall as the cap.
    for (let top = 0; top <= map.height - view; top += 9973) {
      const layout = listLayout(heights, top, view, view, gap);
      const shown = top - layout.shift;
      expect(shown).toBe(rowOffsetAt(map, top));
      expect(layout.start).toBeLessThanOrEqual(heights.indexAt(shown));
      expect(layout.end).toBeGreaterThan(heights.indexAt(shown + view));
      expect(heights.offsetOf(layout.start) + layout.shift).toBeGreaterThanOrEqual(0);
      if (layout.before > 0 && layout.after > 0) {
        const rows = heights.offsetOf(layout.end) - heights.offsetOf(layout.start);
        expect(layout.before + gap + rows + layout.after + gap).toBeCloseTo(map.height, 3);
      }
    }
  });

  it("maps scroll offsets onto row offsets in order and back", () => {
    const map = scrollMap(million().total(), view);
    let previous = -Infinity;
    for (let offset = -100; offset <= map.height + 100; offset += 997) {
      const row = rowOffsetAt(map, offset);
      expect(row).toBeGreaterThan(previous);
      expect(scrollOffsetAt(map, row)).toBeCloseTo(offset, 6);
      previous = row;
    }
    // Around the seams between the one-to-one ends and the scaled middle.
    for (const seam of [map.edge, map.height - map.edge]) {
      const rows = [seam - 1, seam, seam + 1].map((offset) => rowOffsetAt(map, offset));
      expect(rows[0]).toBeLessThan(rows[1]);
      expect(rows[1]).toBeLessThan(rows[2]);
    }
  });

  it("scrolls a row brought into view by the keyboard inside the band", () => {
    const band = { top: 90, bottom: 760 };
    for (const make of [million, mixed]) {
      const heights = make();
      const map = scrollMap(heights.total(), view);
      const last = heights.count - 1;
      const cases = [
        [0, last], // End from the top
        [map.height - view, 0], // Home from the end
        [0, 25], // Page Down just past the band
        [1_500_000, 0],
        [1_500_000, 60_000],
        [2_000_000, Math.floor(heights.count / 2)],
        [map.height - view, last - 30],
      ];
      for (const [top, index] of cases) {
        const shown = rowOffsetAt(map, top);
        const rowTop = heights.offsetOf(index);
        const rowBottom = rowTop + heights.pitch(index) - gap;
        const target = scrollToShow(map, shown, rowTop, rowBottom, band.top, band.bottom);
        // The toolbar and the ".." row stand above the list, and the page below
        // it leaves room for the path bar to uncover the last row.
        const end = map.height + (view - band.bottom) - view;
        const scroll = target === null ? top : Math.max(-band.top - 32, Math.min(end, target));
        expect(Number.isInteger(scroll)).toBe(true);
        const now = rowOffsetAt(map, scroll);
        expect(rowTop).toBeGreaterThanOrEqual(now + band.top);
        expect(rowBottom).toBeLessThanOrEqual(now + band.bottom);
        const layout = listLayout(heights, scroll, view, view, gap);
        expect(index >= layout.start && index < layout.end).toBe(true);
      }
    }
  });

  it("leaves a row already inside the band where it is", () => {
    const map = scrollMap(million().total(), view);
    expect(scrollToShow(map, 1000, 1200, 1224, 90, 760)).toBeNull();
  });
});
