// Tests of how names with control characters are drawn.
import { describe, expect, it } from "vitest";
import { nameParts } from "./visibleName.js";

const drawn = (name) =>
  nameParts(name)
    .map(({ text, control }) => (control ? `[${text}]` : text))
    .join("");

describe("nameParts", () => {
  it.each([
    ["plain", "notes.txt", "notes.txt"],
    ["spaces kept as they are", "  twin  a.txt ", "  twin  a.txt "],
    ["a line break", "two\nlines", "two[\\n]lines"],
    ["a tab and a carriage return", "\ta\r", "[\\t]a[\\r]"],
    ["escape, delete and a C1 control", "\u001b[0m\u007f\u0085", "[\\x1b][0m[\\x7f][\\x85]"],
    ["NUL-free bytes around letters", "\u0001\u0002", "[\\x01][\\x02]"],
    ["non-ASCII letters untouched", "Zoë ☃\u00a0x", "Zoë ☃\u00a0x"],
  ])("draws %s", (_, name, expected) => {
    expect(drawn(name)).toBe(expected);
  });

  it("hands a plain name back as one piece", () => {
    expect(nameParts("a b")).toEqual([{ text: "a b", control: false }]);
  });
});
