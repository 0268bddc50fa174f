// Tests of what key presses mean to the explorer and of type-ahead.
import { describe, expect, it } from "vitest";
import { keyCommand, typeAheadIndex } from "./keys.js";
import { foldName } from "./sortEntries.js";

const press = (key, modifiers = {}) => ({ key, ...modifiers });

describe("keyCommand in the list", () => {
  it.each([
    [press("ArrowDown"), "next"],
    [press("ArrowUp"), "previous"],
    [press("Home"), "first"],
    [press("End"), "last"],
    [press("PageDown"), "pageDown"],
    [press("PageUp"), "pageUp"],
    [press("Enter"), "open"],
    [press("Backspace"), "parent"],
    [press("Enter", { altKey: true }), "properties"],
    [press("ArrowUp", { altKey: true }), "parent"],
    [press("Home", { altKey: true }), "home"],
    [press("ArrowLeft", { altKey: true }), "back"],
    [press("ArrowRight", { altKey: true }), "forward"],
    [press("l", { ctrlKey: true }), "focusSearch"],
    [press("f", { ctrlKey: true }), "focusSearch"],
    [press("/"), "focusSearch"],
    [press("F5"), "reload"],
    [press("F5", { shiftKey: true }), "reload"],
    [press("r", { ctrlKey: true }), "reload"],
    [press("R", { ctrlKey: true, shiftKey: true }), "reload"],
    [press("d"), { typeAhead: "d" }],
    [press("D", { shiftKey: true }), { typeAhead: "D" }],
    [press("é"), { typeAhead: "é" }],
    [press("3"), { typeAhead: "3" }],
    [press("Escape"), "leaveSearch"],
    [press(" "), "toggleSelection"],
    [press("ArrowDown", { shiftKey: true }), "extendNext"],
    [press("ArrowUp", { shiftKey: true }), "extendPrevious"],
    [press("a", { ctrlKey: true }), "selectAll"],
    [press("A", { ctrlKey: true }), "selectAll"],
    [press("N", { ctrlKey: true, shiftKey: true }), "newFolder"],
    [press("F2"), "rename"],
    [press("Delete"), "trash"],
    [press("Delete", { shiftKey: true }), "deletePermanently"],
    [press("z", { ctrlKey: true }), "undo"],
    [press("Z", { ctrlKey: true, shiftKey: true }), "redo"],
    [press("y", { ctrlKey: true }), "redo"],
    [press("c", { ctrlKey: true }), "copy"],
    [press("x", { ctrlKey: true }), "cut"],
    [press("v", { ctrlKey: true }), "paste"],
  ])("%j asks %j", (key, expected) => {
    expect(keyCommand(key, false)).toEqual(expected);
  });

  it.each([
    press(" ", { shiftKey: true }),
    press("Tab"),
    press("Escape", { ctrlKey: true }),
    press("ArrowLeft"),
    press("q", { ctrlKey: true }),
    press("Delete", { altKey: true }),
    press("c", { ctrlKey: true, altKey: true }),
    press("d", { altKey: true }),
    press("ArrowLeft", { altKey: true, ctrlKey: true }),
    press("Shift", { shiftKey: true }),
    press("F1"),
  ])("leaves %j to the page", (key) => {
    expect(keyCommand(key, false)).toBeNull();
  });
});

describe("keyCommand in the search field", () => {
  it.each([
    press("a"),
    press("/"),
    press("Backspace"),
    press("Home"),
    press("End"),
    press("ArrowDown"),
    press("ArrowLeft"),
    press("Enter"),
    press("a", { ctrlKey: true }),
    press("c", { ctrlKey: true }),
    press("v", { ctrlKey: true }),
    press("z", { ctrlKey: true }),
    press("Z", { ctrlKey: true, shiftKey: true }),
    press(" "),
    press("Delete"),
    press("F2"),
    press("Enter", { altKey: true }),
  ])("keeps %j as text input", (key) => {
    expect(keyCommand(key, true)).toBeNull();
  });

  it.each([
    [press("l", { ctrlKey: true }), "focusSearch"],
    [press("F5"), "reload"],
    [press("ArrowLeft", { altKey: true }), "back"],
    [press("ArrowRight", { altKey: true }), "forward"],
    [press("ArrowUp", { altKey: true }), "parent"],
    [press("Home", { altKey: true }), "home"],
    [press("Escape"), "focusList"],
  ])("still takes %j as %j", (key, expected) => {
    expect(keyCommand(key, true)).toEqual(expected);
  });
});

describe("typeAheadIndex", () => {
  const names = ["apple", "Banana", "berry", "blue", "Éclair", "cherry"];
  const at = (from, typed) => typeAheadIndex(names, from, typed, foldName);

  it.each([
    ["the first name with the letter after the focused row", 0, "b", 1],
    ["case-blind", 0, "BE", 2],
    ["from the focused row itself once more letters come", 2, "be", 2],
    ["wrapping around the end", 5, "a", 0],
    ["accent-blind", 0, "ec", 4],
    ["a repeated letter steps to the next name with it", 2, "bb", 3],
    ["nothing for text no name begins with", 0, "zz", -1],
    ["nothing for text no name begins with, repeated", 0, "xy", -1],
  ])("finds %s", (_, from, typed, expected) => {
    expect(at(from, typed)).toBe(expected);
  });

  it("finds nothing in an empty list", () => {
    expect(typeAheadIndex([], 0, "a", foldName)).toBe(-1);
  });
});
