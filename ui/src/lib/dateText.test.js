import { describe, expect, it } from "vitest";
import { modifiedText, modifiedTooltip } from "./dateText.js";

const british = { locale: "en-GB", timeZone: "UTC" };
const now = Date.UTC(2026, 11, 14, 17, 30, 0); // 14 Dec 2026, 17:30 UTC

describe("modifiedText", () => {
  it("says more the further back a time lies", () => {
    const rows = [
      ["this morning", Date.UTC(2026, 11, 14, 9, 5, 7), "09:05"],
      ["today at its last minute", Date.UTC(2026, 11, 14, 23, 59, 59), "23:59"],
      ["yesterday", Date.UTC(2026, 11, 13, 14, 5), "13 Dec"],
      ["this January", Date.UTC(2026, 0, 1, 0, 0), "1 Jan"],
      ["last year", Date.UTC(2025, 11, 3, 14, 5), "3 Dec 2025"],
      ["tomorrow", Date.UTC(2026, 11, 15, 8, 0), "15 Dec 2026"],
      ["years ahead", Date.UTC(2031, 5, 1), "1 Jun 2031"],
      ["the epoch", 0, "1 Jan 1970"],
      ["before the epoch", -86_400_000, "31 Dec 1969"],
    ];
    for (const [what, ms, text] of rows) expect(modifiedText(ms, now, british), what).toBe(text);
  });

  it("takes the day from the time zone", () => {
    // 23:30 UTC on the 13th is already the 14th in Tokyo, as is 01:00 UTC on the 14th.
    const late = Date.UTC(2026, 11, 13, 23, 30);
    const early = Date.UTC(2026, 11, 14, 1, 0);
    expect(modifiedText(late, early, british)).toBe("13 Dec");
    expect(modifiedText(late, early, { locale: "en-GB", timeZone: "Asia/Tokyo" })).toBe("08:30");
  });

  it("writes the locale's own forms", () => {
    const options = { locale: "en-US", timeZone: "UTC" };
    expect(modifiedText(Date.UTC(2026, 11, 14, 14, 5), now, options)).toBe("2:05 PM");
    expect(modifiedText(Date.UTC(2024, 11, 3), now, options)).toBe("Dec 3, 2024");
    expect(modifiedText(Date.UTC(2024, 11, 3), now, { locale: "de", timeZone: "UTC" })).toBe(
      "3. Dez. 2024",
    );
  });

  it("shows a dash for a time that could not be read", () => {
    for (const ms of [null, undefined, Number.NaN, 1e300]) expect(modifiedText(ms, now)).toBe("—");
  });
});

describe("modifiedTooltip", () => {
  it("gives the exact date and time with seconds", () => {
    expect(modifiedTooltip(Date.UTC(2024, 11, 3, 14, 5, 9), british)).toBe("3 Dec 2024, 14:05:09");
    expect(modifiedTooltip(0, british)).toBe("1 Jan 1970, 00:00:00");
    expect(modifiedTooltip(null, british)).toBe("—");
  });
});
