// Tests of where a row's menu goes.
import { describe, expect, it } from "vitest";
import { menuPosition } from "./menuPosition.js";

const viewport = { viewportWidth: 800, viewportHeight: 600 };
const menu = { width: 120, height: 60 };

describe("menuPosition", () => {
  it.each([
    ["right of and below the point when it fits", 100, 100, { left: 100, top: 100 }],
    ["exactly against the right and bottom edges", 680, 540, { left: 680, top: 540 }],
    ["left of the point near the right edge", 750, 100, { left: 630, top: 100 }],
    ["above the point near the bottom edge", 100, 580, { left: 100, top: 520 }],
    ["left of and above the point in the corner", 790, 590, { left: 670, top: 530 }],
  ])("opens %s", (_, x, y, expected) => {
    expect(menuPosition({ x, y, ...menu, ...viewport })).toEqual(expected);
  });

  it("keeps a menu wider or taller than the room on both sides against the window's edge", () => {
    const small = { viewportWidth: 150, viewportHeight: 100 };
    expect(menuPosition({ x: 60, y: 50, ...menu, ...small })).toEqual({ left: 30, top: 40 });
    const tiny = { viewportWidth: 100, viewportHeight: 40 };
    expect(menuPosition({ x: 50, y: 20, ...menu, ...tiny })).toEqual({ left: 0, top: 0 });
  });
});
