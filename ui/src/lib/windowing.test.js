import { describe, expect, it } from "vitest";
import { rowRange, spacerHeight } from "./windowing.js";

const list = { count: 1000, pitch: 20, top: 100, viewportHeight: 600, overscan: 5 };

describe("rowRange", () => {
  it.each([
    ["at the top", 0, { start: 0, end: 40 }],
    ["in the middle", 10100, { start: 495, end: 535 }],
    ["at the very end", 100 + 1000 * 20 - 600, { start: 960, end: 1000 }],
  ])("draws the visible rows and the margins %s", (_, viewportTop, expected) => {
    expect(rowRange({ ...list, viewportTop })).toEqual(expected);
  });

  it("draws every row that meets the viewport, wherever it is scrolled", () => {
    const bottom = list.top + list.count * list.pitch;
    for (let viewportTop = 0; viewportTop <= bottom; viewportTop += 7) {
      const { start, end } = rowRange({ ...list, viewportTop });
      const firstSeen = Math.max(0, Math.floor((viewportTop - list.top) / list.pitch));
      const lastSeen = Math.min(
        list.count - 1,
        Math.ceil((viewportTop + list.viewportHeight - list.top) / list.pitch) - 1,
      );
      expect(start).toBeLessThanOrEqual(firstSeen);
      expect(end).toBeGreaterThan(lastSeen);
      expect(end - start).toBeLessThanOrEqual(40);
    }
  });

  it("draws the last screen of a list that became shorter than the scroll position", () => {
    expect(rowRange({ ...list, count: 12, viewportTop: 500000 })).toEqual({ start: 0, end: 12 });
    expect(rowRange({ ...list, count: 100, viewportTop: 500000 })).toEqual({
      start: 60,
      end: 100,
    });
  });

  it("draws nothing for an empty list", () => {
    expect(rowRange({ ...list, count: 0, viewportTop: 300 })).toEqual({ start: 0, end: 0 });
  });
});

describe("spacerHeight", () => {
  it("takes the place of the rows together with its own gap", () => {
    expect(spacerHeight(3, 28, 4) + 4).toBe(3 * 28);
    expect(spacerHeight(1, 28, 4)).toBe(24);
  });

  it("is empty for no rows", () => {
    expect(spacerHeight(0, 28, 4)).toBe(0);
  });
});
