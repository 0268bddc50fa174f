// Tests of the path arguments the page sends, with a path's real bytes where its text cannot spell it.
import { describe, expect, it } from "vitest";
import { breadcrumbArgs, entryKey, entryPathArgs, parentArgs, pathArgs } from "./pathArgs.js";

const valid = {
  name: "notes.txt",
  full_path: "/t/notes.txt",
  file_type: "file",
  is_dot_file: false,
};
// "clash\xff.txt" as a search shows it, and the file whose real name that text is.
const repaired = {
  name: "clash\ufffd.txt",
  full_path: "/t/clash\ufffd.txt",
  file_type: "file",
  is_dot_file: false,
  full_path_bytes: "L3QvY2xhc2j/LnR4dA==",
};
const alike = { ...valid, name: "clash\ufffd.txt", full_path: "/t/clash\ufffd.txt" };

describe("pathArgs", () => {
  it.each([
    ["a valid path, for open_dir", "fullPath", "/t", undefined, { fullPath: "/t" }],
    ["a valid path, for the others", "path", "/t", undefined, { path: "/t" }],
    ["a listing without real bytes", "path", "/t", null, { path: "/t" }],
    [
      "a listing's own real path",
      "fullPath",
      "/t/dir\ufffd",
      "L3QvZGly/w==",
      { fullPath: "/t/dir\ufffd", fullPathBytes: "L3QvZGly/w==" },
    ],
    ["the empty path, which stops a watch", "path", "", undefined, { path: "" }],
  ])("%s", (_, key, text, bytes, expected) => {
    expect(pathArgs(key, text, bytes)).toEqual(expected);
  });
});

describe("entryPathArgs", () => {
  it("sends a record's real bytes beside its text, and only then", () => {
    expect(entryPathArgs("path", repaired)).toEqual({
      path: "/t/clash\ufffd.txt",
      pathBytes: "L3QvY2xhc2j/LnR4dA==",
    });
    expect(entryPathArgs("fullPath", { ...repaired, file_type: "dir" })).toEqual({
      fullPath: "/t/clash\ufffd.txt",
      fullPathBytes: "L3QvY2xhc2j/LnR4dA==",
    });
    expect(entryPathArgs("path", alike)).toEqual({ path: "/t/clash\ufffd.txt" });
  });
});

describe("entryKey", () => {
  it('tells apart two entries that show alike, and every "ERROR" row', () => {
    const errors = ["L3QveP8=", "L3QvefA="].map((bytes) => ({
      ...valid,
      name: "ERROR",
      full_path: "ERROR",
      full_path_bytes: bytes,
    }));
    const keys = [repaired, alike, ...errors, valid].map(entryKey);
    expect(new Set(keys).size).toBe(keys.length);
    expect(entryKey(valid)).toBe("/t/notes.txt");
  });
});

// The folder "/t/d\xff/sub\xfe" as the page shows it, with its real path.
const shown = "/t/d\ufffd/sub\ufffd";
const real = "/t/d\xff/sub\xfe";
const b64 = (binary) => btoa(binary);

describe("breadcrumbArgs", () => {
  it.each([
    [0, "/", "/"],
    [1, "/t/", "/t/"],
    [2, "/t/d\ufffd/", "/t/d\xff/"],
    [3, "/t/d\ufffd/sub\ufffd/", "/t/d\xff/sub\xfe/"],
  ])("item %i of a folder whose path is not text", (index, text, bytes) => {
    expect(breadcrumbArgs(index, shown, b64(real))).toEqual({
      fullPath: text,
      fullPathBytes: b64(bytes),
    });
  });

  it("sends the text alone for a folder whose path is text", () => {
    expect(breadcrumbArgs(2, "/t/docs/old", undefined)).toEqual({ fullPath: "/t/docs/" });
    expect(breadcrumbArgs(0, "", undefined)).toEqual({ fullPath: "/" });
  });
});

describe("parentArgs", () => {
  it.each([
    [shown, b64(real), { fullPath: "/t/d\ufffd", fullPathBytes: b64("/t/d\xff") }],
    [`${shown}/`, b64(`${real}/`), { fullPath: "/t/d\ufffd", fullPathBytes: b64("/t/d\xff") }],
    ["/d\ufffd", b64("/d\xff"), { fullPath: "/", fullPathBytes: b64("/") }],
    ["/t/docs", undefined, { fullPath: "/t" }],
    ["/", undefined, null],
    ["", undefined, null],
  ])("the folder holding %j", (path, bytes, expected) => {
    expect(parentArgs(path, bytes)).toEqual(expected);
  });
});
