// Tests of the size and item-count texts.
import { describe, expect, it } from "vitest";
import { fileSizeText, itemCountText, MISSING } from "./sizeText.js";

describe("fileSizeText", () => {
  it("writes sizes in units of 1000 with one decimal", () => {
    const rows = [
      [0, "0 bytes"],
      [1, "1 byte"],
      [532, "532 bytes"],
      [999, "999 bytes"],
      [1000, "1.0 kB"],
      [1234, "1.2 kB"],
      [45_300_000, "45.3 MB"],
      [2_100_000_000, "2.1 GB"],
      [999_949, "999.9 kB"],
      [999_950, "1.0 MB"],
      [1e15, "1.0 PB"],
      [2 ** 64 - 1, "18.4 EB"],
    ];
    for (const [bytes, text] of rows) expect(fileSizeText(bytes, "en"), String(bytes)).toBe(text);
  });

  it("writes the decimal sign of the locale", () => {
    expect(fileSizeText(1234, "de")).toBe("1,2 kB");
    expect(fileSizeText(1234, "en-GB")).toBe("1.2 kB");
  });

  it("shows a dash for a size that could not be read", () => {
    for (const bytes of [null, undefined, Number.NaN, -1])
      expect(fileSizeText(bytes)).toBe(MISSING);
    expect(MISSING).toBe("—");
  });
});

describe("itemCountText", () => {
  it("counts a folder's entries", () => {
    const rows = [
      [0, "Empty"],
      [1, "1 item"],
      [12, "12 items"],
      [100000, "100,000 items"],
      [null, "—"],
      [undefined, "—"],
    ];
    for (const [count, text] of rows) expect(itemCountText(count)).toBe(text);
  });
});
