import { describe, expect, it } from "vitest";
import { failureReason, failureText, unknownEntryText } from "./failureText.js";

describe("failureText", () => {
  it.each([
    [
      "a folder without permission",
      { action: "folder", path: "/root" },
      "Error reading directory Permission denied (os error 13)",
      "Cannot open folder /root: Permission denied (os error 13)",
    ],
    [
      "a folder that went missing",
      { action: "folder", path: "/home/ann/old/" },
      "Error reading directory No such file or directory (os error 2)",
      "Cannot open folder /home/ann/old/: No such file or directory (os error 2)",
    ],
    [
      "a folder whose entries cannot be read",
      { action: "folder", path: "/mnt/broken" },
      "Error getting entry in dir: Input/output error (os error 5)",
      "Cannot open folder /mnt/broken: Input/output error (os error 5)",
    ],
    [
      "a file the launcher cannot open",
      { action: "file", path: "/x/y.pdf" },
      "Error opening file: No such file or directory (os error 2)",
      "Cannot open /x/y.pdf: No such file or directory (os error 2)",
    ],
    [
      "the home folder",
      { action: "home" },
      "Error reading root file system: Error reading directory No such file or directory (os error 2)",
      "Cannot open the home folder: No such file or directory (os error 2)",
    ],
    [
      "a refusal of the bridge, kept whole",
      { action: "folder", path: "/a" },
      "invalid args `fullPath` for command `open_dir`: command open_dir missing required key fullPath",
      "Cannot open folder /a: invalid args `fullPath` for command `open_dir`: command open_dir missing required key fullPath",
    ],
  ])("names %s and keeps the system's text", (_, attempt, failure, expected) => {
    expect(failureText(attempt, failure)).toBe(expected);
  });

  it("keeps a context that has nothing after it, and texts that are not strings", () => {
    expect(failureReason("Error reading directory ")).toBe("Error reading directory ");
    expect(failureReason(null)).toBe("null");
    expect(failureReason("Error opening file: Error reading directory x")).toBe("x");
  });

  it("says why an entry of unknown kind cannot be opened", () => {
    expect(unknownEntryText("pipe")).toBe("Cannot open pipe: it is neither a file nor a folder");
  });
});
