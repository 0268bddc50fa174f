// Tests of the status line's texts.
import { describe, expect, it } from "vitest";
import {
  bookmarkAddedText,
  placeFailureText,
  conflictQuestion,
  deleteQuestion,
  failureReason,
  folderSummaryText,
  folderVanished,
  goneFolderText,
  failureText,
  failuresText,
  jobEndText,
  jobProgressText,
  matchesText,
  openWithFailureText,
  searchStatusText,
  terminalFailureText,
  selectionText,
  trashedText,
  unknownEntryText,
} from "./statusText.js";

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
      "a search from a folder that went missing",
      { action: "search", path: "/home/ann/old" },
      "Error getting entry: IO error for operation on /home/ann/old: No such file or directory (os error 2)",
      "Cannot search /home/ann/old: No such file or directory (os error 2)",
    ],
    [
      "a search from a folder without permission",
      { action: "search", path: "/root" },
      "Error getting entry: IO error for operation on /root: Permission denied (os error 13)",
      "Cannot search /root: Permission denied (os error 13)",
    ],
    [
      "a search refused before its walk, kept whole",
      { action: "search", path: "/a" },
      "invalid args `q` for command `search_files`: invalid type: null, expected a string",
      "Cannot search /a: invalid args `q` for command `search_files`: invalid type: null, expected a string",
    ],
    [
      "a refusal of the bridge, kept whole",
      { action: "folder", path: "/a" },
      "invalid args `fullPath` for command `open_dir`: command open_dir missing required key fullPath",
      "Cannot open folder /a: invalid args `fullPath` for command `open_dir`: command open_dir missing required key fullPath",
    ],
    [
      "a link to nothing, named by its refusal alone",
      { action: "link", path: "/home/ann/old" },
      "old is a link to /media/usb/old, which does not exist",
      "old is a link to /media/usb/old, which does not exist",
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

describe("searchStatusText", () => {
  it.each([
    [{ folder: "/home/ann", count: 0, running: true }, "Searching below /home/ann\u2026 0 matches"],
    [{ folder: "/home/ann", count: 1, running: true }, "Searching below /home/ann\u2026 1 match"],
    [{ folder: "/", count: 2, running: true }, "Searching below /\u2026 2 matches"],
    [{ folder: "/usr/", count: 5800, running: true }, "Searching below /usr/\u2026 5,800 matches"],
    [{ folder: "/", count: 0, running: false }, "No matches"],
    [{ folder: "/", count: 1, running: false }, "1 match"],
    [{ folder: "/", count: 999, running: false }, "999 matches"],
    [{ folder: "/", count: 1000, running: false }, "1,000 matches"],
    [{ folder: "/", count: 1234567, running: false }, "1,234,567 matches"],
    [
      { folder: "/home/ann", count: 3, running: true, hidden: true },
      "Searching below /home/ann, hidden folders included\u2026 3 matches",
    ],
    [
      { folder: "/home/ann", count: 3, running: true, hidden: false },
      "Searching below /home/ann\u2026 3 matches",
    ],
    [{ folder: "/home/ann", count: 3, running: false, hidden: true }, "3 matches"],
    [{ folder: "/", count: 25000, running: false, sorting: true }, "25,000 matches, sorting\u2026"],
  ])("%j reads %j", (search, text) => {
    expect(searchStatusText(search)).toBe(text);
  });

  it("writes the ellipsis as the one character U+2026", () => {
    const text = searchStatusText({ folder: "/a", count: 3, running: true });
    expect(text).toContain("/a\u2026 3");
    expect(text).not.toContain("...");
  });

  it("counts the same whatever the page's language", () => {
    expect(matchesText(10000)).toBe("10,000 matches");
  });
});

describe("folder summary", () => {
  it.each([
    [{ folders: 0, files: 0, hidden: 0 }, "0 folders, 0 files"],
    [{ folders: 1, files: 1, hidden: 0 }, "1 folder, 1 file"],
    [{ folders: 12, files: 1234, hidden: 3 }, "12 folders, 1,234 files (3 hidden)"],
    [{ folders: 2, files: 0, hidden: 0, free: "12.3 GB" }, "2 folders, 0 files, 12.3 GB free"],
    [
      { folders: 0, files: 5, hidden: 1, free: "0 bytes" },
      "0 folders, 5 files (1 hidden), 0 bytes free",
    ],
  ])("reads %j as %j", (summary, text) => {
    expect(folderSummaryText(summary)).toBe(text);
  });
});

describe("a folder that is gone", () => {
  it("says where the view went", () => {
    expect(goneFolderText("/home/ann/old", "/home/ann")).toBe(
      "/home/ann/old no longer exists: showing /home/ann",
    );
  });

  it.each([
    ["Error reading directory No such file or directory (os error 2)", true],
    ["Error reading directory Not a directory (os error 20)", true],
    ["Error reading directory Permission denied (os error 13)", false],
    ["No such file or directory (os error 21)", false],
  ])("tells whether %j means the folder is not there", (failure, vanished) => {
    expect(folderVanished(failure)).toBe(vanished);
  });
});

describe("file operation texts", () => {
  it("counts a selection with its known size", () => {
    expect(selectionText(1, null)).toBe("1 selected");
    expect(selectionText(1234, 1500)).toBe("1,234 selected (1.5 kB)");
  });

  it("says what went to the trash and how a job ended", () => {
    expect(trashedText(1)).toBe("Moved 1 item to the trash");
    expect(trashedText(3)).toBe("Moved 3 items to the trash");
    expect(jobEndText("copy", 2, false)).toBe("Copied 2 items");
    expect(jobEndText("move", 1, true)).toBe("Moving cancelled after 1 item");
    expect(failuresText([{ text: "A" }])).toBe("A");
    expect(failuresText([{ text: "A" }, { text: "B" }, { text: "C" }])).toBe("A (and 2 more)");
  });

  it("names how many and the first few entries before deleting for good", () => {
    expect(deleteQuestion(["a"])).toEqual({
      title: "Delete 1 item permanently?",
      detail: "\u201ca\u201d will be gone for good; this cannot be undone.",
    });
    expect(deleteQuestion(["a", "b", "c", "d", "e"]).detail).toBe(
      "\u201ca\u201d, \u201cb\u201d, \u201cc\u201d and 2 more will be gone for good; this cannot be undone.",
    );
  });

  it("asks about a conflict, offering a merge for a folder onto a folder", () => {
    const file = { target: "/d/report.pdf", sourceIsFolder: false, targetIsFolder: false };
    expect(conflictQuestion(file)).toBe(
      "A file named \u201creport.pdf\u201d already exists in /d.",
    );
    const folder = { target: "/x", sourceIsFolder: true, targetIsFolder: true };
    expect(conflictQuestion(folder)).toBe(
      "A folder named \u201cx\u201d already exists in /. Merge the folders?",
    );
  });

  it("shows a job's progress, with the rate and time left once known", () => {
    const job = {
      kind: "copy",
      itemsDone: 2,
      itemsTotal: 5,
      bytesDone: 1_500_000,
      bytesTotal: 10_000_000,
    };
    expect(jobProgressText({ ...job, rate: null })).toBe("Copying 2 of 5 items, 1.5 MB of 10.0 MB");
    expect(jobProgressText({ ...job, kind: "delete", rate: 2_000_000 })).toBe(
      "Deleting 2 of 5 items",
    );
    expect(jobProgressText({ ...job, kind: "restore", rate: null })).toBe("Restoring 2 of 5 items");
    expect(jobProgressText({ ...job, kind: "move", rate: 2_000_000 })).toBe(
      "Moving 2 of 5 items, 1.5 MB of 10.0 MB, 2.0 MB/s, 5 s left",
    );
    expect(jobProgressText({ ...job, rate: 10_000 })).toBe(
      "Copying 2 of 5 items, 1.5 MB of 10.0 MB, 10.0 kB/s, 15 min left",
    );
  });
});

describe("desktop application failures", () => {
  it("names the file and keeps the desktop's text", () => {
    expect(
      openWithFailureText("/home/u/a.txt", "Failed to execute child process “x” (No such file)"),
    ).toBe(
      "Cannot open /home/u/a.txt with another application: Failed to execute child process “x” (No such file)",
    );
  });

  it("says plainly that no terminal is installed", () => {
    expect(
      terminalFailureText(
        "/home/u",
        "No terminal program is installed: x-terminal-emulator was not found",
      ),
    ).toBe(
      "Cannot open a terminal in /home/u: No terminal program is installed: x-terminal-emulator was not found",
    );
  });
});

describe("the sidebar's texts", () => {
  it.each([
    ["/home/u/work", true, "Bookmarked /home/u/work"],
    ["/home/u/work", false, "/home/u/work is bookmarked already"],
  ])("Ctrl+D on %s (added %s)", (path, added, text) => {
    expect(bookmarkAddedText(path, added)).toBe(text);
  });

  it.each([
    ["unmount", "stick", "target is busy", "Cannot unmount stick: target is busy"],
    ["mount", "Disk", "Not authorized", "Cannot mount Disk: Not authorized"],
    ["eject", "Disk", "No media", "Cannot eject Disk: No media"],
    ["bookmark", "Work", "/x is not bookmarked", "/x is not bookmarked"],
  ])("a failed %s of %s", (action, name, failure, text) => {
    expect(placeFailureText(action, name, failure)).toBe(text);
  });
});
