// Tests of telling whether a list only grew at its end.
import { describe, expect, it } from "vitest";
import { extendsList } from "./listGrowth.js";

const [a, b, c, d, e] = ["a", "b", "c", "d", "e"].map((name) => ({ name }));
const list = [a, b, c];

describe("extendsList", () => {
  it.each([
    ["the same list", list, list, true],
    ["a copy of it", list, [a, b, c], true],
    ["entries appended to a copy", list, [a, b, c, d, e], true],
    ["anything after an empty list", [], [a, b], true],
    ["an empty list after an empty one", [], [], true],
    ["a shorter list", list, [a, b], false],
    ["an empty list after a full one", list, [], false],
    ["the same entries reordered", list, [a, c, b], false],
    ["the same entries reordered, ends kept", [a, b, c, d], [a, c, b, d], false],
    ["entries put in front", list, [d, a, b, c], false],
    ["entries put in between (a filter undone)", list, [a, d, b, c], false],
    ["another list of as many entries", list, [d, e, a], false],
    ["a longer list of equal but other objects", list, [{ ...a }, { ...b }, { ...c }, d], false],
  ])("%s", (_, previous, next, extends_) => {
    expect(extendsList(previous, next)).toBe(extends_);
  });
});
