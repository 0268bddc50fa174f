// Tests of the names the page proposes.
import { describe, expect, it } from "vitest";
import { baseName, fileAddress, folderOf, freeFolderName, stemEnd } from "./names.js";

describe("names", () => {
  it.each([
    [[], "New folder"],
    [["New folder"], "New folder 2"],
    [["New folder", "New folder 2", "New folder 4"], "New folder 3"],
    [["new folder"], "New folder"],
  ])("proposes a free folder name among %j", (taken, name) => {
    expect(freeFolderName(taken)).toBe(name);
  });

  it.each([
    ["report.pdf", false, 6],
    ["archive.tar.gz", false, 11],
    [".profile", false, 8],
    ["README", false, 6],
    ["v1.2", true, 4],
  ])("selects the stem of %s", (name, isFolder, end) => {
    expect(stemEnd(name, isFolder)).toBe(end);
  });

  it("splits a path into its folder and name", () => {
    expect([folderOf("/a/b"), baseName("/a/b")]).toEqual(["/a", "b"]);
    expect([folderOf("/a"), baseName("/a")]).toEqual(["/", "a"]);
  });

  it("writes a path as a file address", () => {
    expect(fileAddress("/home/ann/a b#1%.txt")).toBe("file:///home/ann/a%20b%231%25.txt");
    expect(fileAddress("/caf\u00e9")).toBe("file:///caf%C3%A9");
  });
});
