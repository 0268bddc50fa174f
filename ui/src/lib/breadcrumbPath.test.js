// Tests of the path bar's folders and of the parent folder.
import { describe, expect, it } from "vitest";
import { breadcrumbPath, parentPath } from "./breadcrumbPath.js";

describe("breadcrumbPath", () => {
  it.each([
    ["/Users/ann", 1, "/Users/"],
    ["/Users/ann", 2, "/Users/ann/"],
    ["/Users/ann/", 1, "/Users/"],
    ["/Users/ann/", 2, "/Users/ann/"],
    ["/Users/ann/docs", 3, "/Users/ann/docs/"],
    // Equal pieces: each item leads to its own position.
    ["/a/x/b/x", 2, "/a/x/"],
    ["/a/x/b/x", 4, "/a/x/b/x/"],
    ["/home/Projects/scripts/Projects/inner", 4, "/home/Projects/scripts/Projects/"],
    ["/home/Projects/scripts/Projects/inner", 2, "/home/Projects/"],
    // The root item, before the first piece.
    ["/Users/ann", 0, "/"],
    ["/", 0, "/"],
  ])("in %s the item at %i leads to %j", (path, index, expected) => {
    expect(breadcrumbPath(index, path.split("/"))).toBe(expected);
  });
});

describe("parentPath", () => {
  it.each([
    ["/home/ann/docs", "/home/ann"],
    ["/home/ann/docs/", "/home/ann"],
    ["/home", "/"],
    ["/home/", "/"],
    ["/", null],
    ["", null],
    ["relative", null],
    ["/a//b", "/a/"],
  ])("of %j is %j", (path, expected) => {
    expect(parentPath(path)).toBe(expected);
  });
});
