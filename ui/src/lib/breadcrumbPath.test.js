import { describe, expect, it } from "vitest";
import { breadcrumbPath } from "./breadcrumbPath.js";

describe("breadcrumbPath", () => {
  it.each([
    ["/Users/ann", "Users", "/Users/"],
    ["/Users/ann", "ann", "/Users/ann/"],
    ["/Users/ann/", "Users", "/Users/"],
    ["/Users/ann/", "ann", "/Users/ann/"],
    ["/Users/ann/docs", "docs", "/Users/ann/docs/"],
    // Equal pieces: both lead to the first one.
    ["/a/x/b/x", "x", "/a/x/"],
    ["/a/x/b/x", "b", "/a/x/b/"],
    // A piece found inside an earlier piece only matches as a whole piece.
    ["/Users/sam/s", "s", "/Users/sam/s/"],
    ["/Users/sam/s", "sa", ""],
    ["/Users/ann", "missing", ""],
  ])("in %s the item %s leads to %j", (path, piece, expected) => {
    expect(breadcrumbPath(piece, path.split("/"))).toBe(expected);
  });
});
