import { describe, expect, it } from "vitest";
import {
  bytesText,
  folderSizeText,
  fullTimeText,
  hasPermission,
  idText,
  linkTargetText,
  modeText,
  toggledMode,
  typeText,
} from "./properties.js";

describe("permission bits", () => {
  it.each([
    [0o644, "owner", "read", true],
    [0o644, "owner", "execute", false],
    [0o644, "group", "write", false],
    [0o751, "others", "execute", true],
    [0o751, "group", "read", true],
  ])("mode %o grants %s %s: %s", (mode, who, what, granted) => {
    expect(hasPermission(mode, who, what)).toBe(granted);
  });

  it.each([
    [0o644, "owner", "execute", 0o744],
    [0o644, "group", "read", 0o604],
    [0o4755, "others", "execute", 0o4754],
    [0o1777, "others", "write", 0o1775],
  ])("switching a bit of %o for %s %s gives %o, the special bits kept", (mode, who, what, next) => {
    expect(toggledMode(mode, who, what)).toBe(next);
  });

  it.each([
    [0o644, "rw-r--r-- (0644)"],
    [0o750, "rwxr-x--- (0750)"],
    [0o4755, "rwsr-xr-x (4755)"],
    [0o2740, "rwxr-S--- (2740)"],
    [0o1777, "rwxrwxrwt (1777)"],
    [0o1776, "rwxrwxrwT (1776)"],
    [0, "--------- (0000)"],
  ])("mode %o reads %s", (mode, text) => {
    expect(modeText(mode)).toBe(text);
  });
});

describe("sizes", () => {
  it.each([
    [0, "0 bytes"],
    [1, "1 byte"],
    [999, "999 bytes"],
    [2607, "2,607 bytes (2.6 kB)"],
    [1234567, "1,234,567 bytes (1.2 MB)"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(bytesText(bytes)).toBe(text);
  });

  it("says how far a folder's count is", () => {
    const measure = { items: 8, bytes: 2607, unreadable: 0 };
    expect(folderSizeText(measure, "done")).toBe("2,607 bytes (2.6 kB) in 8 items");
    expect(folderSizeText(measure, "running")).toBe("2,607 bytes (2.6 kB) in 8 items, counting…");
    expect(folderSizeText({ items: 1, bytes: 0, unreadable: 2 }, "stopped")).toBe(
      "0 bytes in 1 item, 2 could not be read, stopped",
    );
  });
});

describe("other lines", () => {
  it("names the type with its description and MIME type", () => {
    expect(typeText({ description: "Plain text document", mime: "text/plain" })).toBe(
      "Plain text document (text/plain)",
    );
    expect(typeText({ description: "", mime: "inode/fifo" })).toBe("inode/fifo");
  });

  it("gives an owner's number when it has no name", () => {
    expect(idText("root", 0)).toBe("root");
    expect(idText(null, 54321)).toBe("54321");
  });

  it("says when a link's target does not exist", () => {
    expect(linkTargetText({ link_target: "notes.txt", target_exists: true })).toBe("notes.txt");
    expect(linkTargetText({ link_target: "gone", target_exists: false })).toBe(
      "gone (which does not exist)",
    );
    expect(linkTargetText({ link_target: null, target_exists: false })).toBe("");
  });

  it("writes times with their date and seconds", () => {
    expect(
      fullTimeText(Date.UTC(2024, 11, 3, 14, 5, 9), { locale: "en-GB", timeZone: "UTC" }),
    ).toBe("3 Dec 2024, 14:05:09");
  });
});
