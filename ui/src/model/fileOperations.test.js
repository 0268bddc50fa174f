// Tests of the model's file operations through the explorer's `update`: the
// selection, the name field, the trash, deleting, undo and redo, the clipboard
// and jobs, as sequences of actions and the state and effects they lead to.
import { describe, expect, it } from "vitest";
import { DIRECTORY_ORDER } from "../lib/sortEntries.js";
import { initialState, statusLine, update } from "./explorer.js";
import { NOTICE_SHOWN_MS, draggedPaths } from "./fileOperations.js";

const entry = (path, file_type = "file", extra = {}) => {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { name, full_path: path, file_type, is_dot_file: name.startsWith("."), ...extra };
};
const HOME = {
  current_path: "/home/ann",
  file_data: [
    entry("/home/ann/docs", "dir"),
    entry("/home/ann/a.txt", "file", { size: 1000 }),
    entry("/home/ann/b.txt", "file", { size: 500 }),
    entry("/home/ann/New folder", "dir"),
    entry("/home/ann/c.txt"),
  ],
};
// Shown in the order listed: docs, a.txt, b.txt, New folder, c.txt.

function run(actions, state = initialState(DIRECTORY_ORDER)) {
  const effects = [];
  for (const given of actions) {
    const action = typeof given === "function" ? given(state) : given;
    const result = update(state, action);
    state = result.state;
    effects.push(...result.effects);
  }
  return { state, effects };
}
const answer = (value) => (state) => ({ type: "answer", token: state.latest, ok: true, value });
const AT_HOME = [{ type: "goHome" }, answer(HOME)];
const key = (command) => ({ type: "keyPressed", command, at: 0, page: 2 });
const calls = (effects, cmd) => effects.filter((e) => e.kind === "call" && e.cmd === cmd);
const selected = (state) => [...state.selection.paths].sort();
const focusedName = (state) => state.entries[state.focus.index].name;
// The answer to the latest call effect of `cmd`.
const reply = (effects, cmd, value, ok = true) => ({
  ...calls(effects, cmd).at(-1).reply,
  ok,
  value,
});

describe("selection", () => {
  it("toggles with Space and Ctrl+click, extends with Shift, selects all, clears with Escape", () => {
    let { state } = run([...AT_HOME, key("next"), key("toggleSelection")]);
    expect(selected(state)).toEqual(["/home/ann/a.txt"]);
    ({ state } = run([key("extendNext"), key("extendNext")], state));
    expect(selected(state)).toEqual(["/home/ann/New folder", "/home/ann/a.txt", "/home/ann/b.txt"]);
    expect(focusedName(state)).toBe("New folder");
    ({ state } = run([{ type: "selectRow", index: 4, toggle: true, range: false }], state));
    expect(selected(state)).toHaveLength(4);
    ({ state } = run([{ type: "selectRow", index: 0, toggle: false, range: true }], state));
    expect(selected(state)).toEqual(
      [
        "/home/ann/docs",
        "/home/ann/New folder",
        "/home/ann/a.txt",
        "/home/ann/b.txt",
        "/home/ann/c.txt",
      ].sort(),
    );
    ({ state } = run([key("leaveSearch")], state));
    expect(selected(state)).toEqual([]);
    ({ state } = run([key("selectAll")], state));
    expect(state.selection.paths.size).toBe(5);
  });

  it("says how many are selected with the sizes known", () => {
    const { state } = run([
      ...AT_HOME,
      { type: "selectRow", index: 1, toggle: true, range: false },
      { type: "selectRow", index: 2, toggle: true, range: false },
      { type: "selectRow", index: 4, toggle: true, range: false },
    ]);
    expect(statusLine(state)).toEqual({ text: "3 selected (1.5 kB)", failure: false });
  });

  it("survives the folder read again, by path, and is cleared by navigation", () => {
    let { state } = run([...AT_HOME, key("selectAll")]);
    const fewer = { ...HOME, file_data: HOME.file_data.filter((e) => e.name !== "b.txt") };
    ({ state } = run([{ type: "folderChanged", path: "/home/ann" }, answer(fewer)], state));
    expect(state.selection.paths.size).toBe(4);
    ({ state } = run(
      [
        { type: "openDir", path: "/home/ann/docs" },
        answer({ current_path: "/home/ann/docs", file_data: [] }),
      ],
      state,
    ));
    expect(state.selection.paths.size).toBe(0);
  });
});

describe("new folder and rename", () => {
  it("proposes a free name, creates it on Enter, and focuses it once listed", () => {
    let { state, effects } = run([...AT_HOME, key("newFolder")]);
    expect(state.naming).toMatchObject({
      mode: "create",
      folder: "/home/ann",
      name: "New folder 2",
    });
    ({ state, effects } = run([{ type: "nameCommitted", name: "New folder 2" }], state));
    expect(calls(effects, "create_folder")[0].args).toEqual({
      path: "/home/ann",
      name: "New folder 2",
    });
    const made = "/home/ann/New folder 2";
    ({ state, effects } = run([reply(effects, "create_folder", made)], state));
    expect(state.naming).toBeNull();
    expect(effects.filter((e) => e.kind === "listing")).toHaveLength(1);
    const withIt = { ...HOME, file_data: [...HOME.file_data, entry(made, "dir")] };
    ({ state } = run([answer(withIt)], state));
    expect(focusedName(state)).toBe("New folder 2");
    expect(state.undo.done).toEqual([
      { kind: "create_folder", items: [{ before: "", now: made }] },
    ]);
  });

  it("keeps the field open with the refusal in the status line", () => {
    let { state, effects } = run([...AT_HOME, key("next"), key("rename")]);
    expect(state.naming).toMatchObject({ mode: "rename", path: "/home/ann/a.txt", name: "a.txt" });
    ({ state, effects } = run([{ type: "nameCommitted", name: "b.txt" }], state));
    expect(calls(effects, "rename_entry")[0].args).toEqual({
      path: "/home/ann/a.txt",
      name: "b.txt",
    });
    const refusal = "Cannot rename /home/ann/a.txt: File exists (os error 17)";
    ({ state } = run([reply(effects, "rename_entry", refusal, false)], state));
    expect(state.naming).not.toBeNull();
    expect(statusLine(state)).toEqual({ text: refusal, failure: true });
  });

  it("closes the field without a command when the name is unchanged or on Escape", () => {
    let { state, effects } = run([
      ...AT_HOME,
      key("rename"),
      { type: "nameCommitted", name: "docs" },
    ]);
    expect([state.naming, calls(effects, "rename_entry")]).toEqual([null, []]);
    ({ state } = run([key("rename"), { type: "nameCancelled" }], state));
    expect(state.naming).toBeNull();
  });
});

describe("trash, delete, undo and redo", () => {
  it("trashes the selection, says so with Undo, and undo restores it", () => {
    let { state, effects } = run([...AT_HOME, key("selectAll"), key("trash")]);
    expect(calls(effects, "trash_entries")[0].args.paths).toHaveLength(5);
    const trashed = [
      { path: "/home/ann/a.txt", trashedPath: "/t/files/a.txt" },
      { path: "/home/ann/b.txt", trashedPath: "/t/files/b.txt" },
    ];
    ({ state, effects } = run([reply(effects, "trash_entries", { trashed, failed: [] })], state));
    expect(statusLine(state)).toEqual({
      text: "Moved 2 items to the trash",
      failure: false,
      action: { label: "Undo", intent: "undo" },
    });
    expect(effects.find((e) => e.kind === "timer").ms).toBe(NOTICE_SHOWN_MS);
    expect(state.selection.paths.size).toBe(0);
    ({ state, effects } = run([key("undo")], state));
    expect(calls(effects, "undo_operation")[0].args).toEqual({
      kind: "trash",
      items: [
        { before: "/home/ann/a.txt", now: "/t/files/a.txt" },
        { before: "/home/ann/b.txt", now: "/t/files/b.txt" },
      ],
    });
    const undoneItems = calls(effects, "undo_operation")[0].args.items;
    ({ state, effects } = run(
      [reply(effects, "undo_operation", { undone: undoneItems, failed: [] })],
      state,
    ));
    expect(state.undo.done).toEqual([]);
    ({ state, effects } = run([key("redo")], state));
    expect(calls(effects, "trash_entries")[0].args.paths).toEqual([
      "/home/ann/a.txt",
      "/home/ann/b.txt",
    ]);
  });

  it("asks before deleting for good, then deletes only when confirmed", () => {
    let { state, effects } = run([...AT_HOME, key("deletePermanently")]);
    expect(state.confirm).toEqual({ paths: ["/home/ann/docs"], names: ["docs"] });
    ({ state, effects } = run([{ type: "deleteAnswered", confirmed: false }], state));
    expect([state.confirm, calls(effects, "delete_entries")]).toEqual([null, []]);
    ({ state, effects } = run(
      [key("deletePermanently"), { type: "deleteAnswered", confirmed: true }],
      state,
    ));
    expect(calls(effects, "delete_entries")[0].args).toEqual({ paths: ["/home/ann/docs"] });
  });

  it("asks to delete what has no trash on its volume, and reports refusals", () => {
    let { state, effects } = run([...AT_HOME, key("trash")]);
    const failed = [
      { path: "/home/ann/docs", text: "/home/ann/docs has no trash on its volume", noTrash: true },
    ];
    ({ state } = run([reply(effects, "trash_entries", { trashed: [], failed })], state));
    expect(state.confirm).toEqual({ paths: ["/home/ann/docs"], names: ["docs"] });
    expect(statusLine(state).text).toBe("/home/ann/docs has no trash on its volume");
  });

  it("shows an undo refused, and undoes a rename by its record", () => {
    let { state, effects } = run([
      ...AT_HOME,
      key("rename"),
      { type: "nameCommitted", name: "papers" },
    ]);
    ({ state, effects } = run([reply(effects, "rename_entry", "/home/ann/papers")], state));
    ({ state, effects } = run([key("undo")], state));
    expect(calls(effects, "undo_operation")[0].args).toEqual({
      kind: "rename",
      items: [{ before: "/home/ann/docs", now: "/home/ann/papers" }],
    });
    const failed = [{ path: "/home/ann/papers", text: "Cannot undo: /home/ann/papers is gone" }];
    ({ state } = run([reply(effects, "undo_operation", { undone: [], failed })], state));
    expect(statusLine(state)).toEqual({
      text: "Cannot undo: /home/ann/papers is gone",
      failure: true,
    });
    expect(state.undo).toEqual({ done: [], undone: [] });
  });
});

describe("paths the commands cannot spell", () => {
  it("refuses to act on a row whose name is not UTF-8, or to write into such a folder", () => {
    const odd = { ...entry("/home/ann/ERROR"), full_path_bytes: "L2hvbWUvYW5uL/8=" };
    const listing = { ...HOME, file_data: [odd, ...HOME.file_data] };
    let { state, effects } = run([{ type: "goHome" }, answer(listing), key("trash")]);
    expect(calls(effects, "trash_entries")).toEqual([]);
    expect(statusLine(state)).toEqual({
      text: "Cannot change /home/ann/ERROR: its name is not valid UTF-8",
      failure: true,
    });
    ({ state, effects } = run([{ type: "rowCommand", command: "copy", entry: odd }], state));
    expect(calls(effects, "set_clipboard_files")).toEqual([]);
    const folder = { ...HOME, current_path_bytes: "L2hvbWUv/w==" };
    ({ state, effects } = run([{ type: "goHome" }, answer(folder), key("paste")], state));
    expect(calls(effects, "read_clipboard_files")).toEqual([]);
  });
});

describe("clipboard and jobs", () => {
  const conflict = {
    jobId: "search-job-1",
    source: "/home/ann/a.txt",
    target: "/home/ann/docs/a.txt",
    sourceIsFolder: false,
    targetIsFolder: false,
  };

  it("puts the selection on the clipboard, pastes it as a job, asks its conflicts and shows progress", () => {
    let { state, effects } = run([...AT_HOME, key("selectAll"), key("cut")]);
    expect(calls(effects, "set_clipboard_files")[0].args.cut).toBe(true);
    ({ state, effects } = run([key("paste")], state));
    expect(calls(effects, "read_clipboard_files")[0].args).toEqual({});
    ({ state, effects } = run(
      [reply(effects, "read_clipboard_files", { paths: ["/home/ann/a.txt"], cut: false })],
      state,
    ));
    const job = effects.find((e) => e.kind === "job");
    expect(job).toMatchObject({
      cmd: "copy_entries",
      args: { paths: ["/home/ann/a.txt"], destination: "/home/ann", jobId: "search-job-1" },
    });
    const progress = (bytesDone, at) => ({
      type: "jobProgress",
      at,
      payload: {
        jobId: "search-job-1",
        itemsDone: 0,
        itemsTotal: 1,
        bytesDone,
        bytesTotal: 4_000_000,
        current: "",
      },
    });
    ({ state } = run([progress(0, 1000), progress(1_000_000, 2000)], state));
    expect(statusLine(state)).toEqual({
      text: "Copying 0 of 1 item, 1.0 MB of 4.0 MB, 1.0 MB/s, 3 s left",
      failure: false,
      action: { label: "Cancel", intent: "cancelJob", jobId: "search-job-1" },
    });
    ({ state, effects } = run([{ type: "jobConflict", payload: conflict }], state));
    expect(state.conflicts).toEqual([conflict]);
    ({ state, effects } = run(
      [{ type: "answerConflict", choice: "keep_both", applyToAll: true }],
      state,
    ));
    expect(effects).toContainEqual({
      kind: "send",
      cmd: "answer_conflict",
      args: { jobId: "search-job-1", choice: "keep_both", applyToAll: true },
    });
    expect(state.conflicts).toEqual([]);
    const report = {
      done: [{ source: "/home/ann/a.txt", target: "/home/ann/a (2).txt" }],
      skipped: [],
      failed: [],
      cancelled: false,
      error: null,
    };
    ({ state, effects } = run(
      [{ type: "jobEnded", jobId: "search-job-1", ok: true, value: report }],
      state,
    ));
    expect(state.jobs).toEqual([]);
    expect(statusLine(state)).toMatchObject({ text: "Copied 1 item", action: { intent: "undo" } });
    expect(state.undo.done.at(-1)).toEqual({
      kind: "copy",
      items: [{ before: "/home/ann/a.txt", now: "/home/ann/a (2).txt" }],
    });
  });

  it("cancels a job, pastes onto a folder row, and shows a job's error", () => {
    let { state, effects } = run([
      ...AT_HOME,
      { type: "rowCommand", command: "paste", entry: HOME.file_data[0] },
    ]);
    expect(calls(effects, "read_clipboard_files")[0].reply.destination).toBe("/home/ann/docs");
    ({ state, effects } = run(
      [reply(effects, "read_clipboard_files", { paths: ["/x/big"], cut: true })],
      state,
    ));
    expect(effects.find((e) => e.kind === "job").cmd).toBe("move_entries");
    ({ state, effects } = run([{ type: "cancelJob", jobId: "search-job-1" }], state));
    expect(effects).toEqual([{ kind: "send", cmd: "cancel_job", args: { jobId: "search-job-1" } }]);
    const report = {
      done: [],
      skipped: [],
      failed: [],
      cancelled: false,
      error: "No space left on device",
    };
    ({ state } = run(
      [{ type: "jobEnded", jobId: "search-job-1", ok: true, value: report }],
      state,
    ));
    expect(statusLine(state)).toEqual({ text: "No space left on device", failure: true });
  });
});

describe("dragging rows", () => {
  it("carries the selection or the row, and moves onto a folder row, copying with Ctrl", () => {
    let { state, effects } = run([...AT_HOME, key("next"), key("toggleSelection")]);
    const [docs, a, b] = HOME.file_data;
    expect(draggedPaths(state, a)).toEqual(["/home/ann/a.txt"]);
    expect(draggedPaths(state, b)).toEqual(["/home/ann/b.txt"]);
    ({ state, effects } = run(
      [
        { type: "dragStarted", paths: ["/home/ann/a.txt"] },
        { type: "droppedOnRow", entry: docs, copy: false },
      ],
      state,
    ));
    expect(effects.find((e) => e.kind === "job")).toMatchObject({
      cmd: "move_entries",
      args: { paths: ["/home/ann/a.txt"], destination: "/home/ann/docs" },
    });
    expect(state.dragging).toBeNull();
    ({ effects } = run(
      [
        { type: "dragStarted", paths: ["/home/ann/docs"] },
        { type: "droppedOnRow", entry: docs, copy: true },
      ],
      state,
    ));
    expect(effects.filter((e) => e.kind === "job")).toEqual([]);
    ({ effects } = run(
      [
        { type: "dragStarted", paths: ["/home/ann/b.txt"] },
        { type: "droppedOnRow", entry: docs, copy: true },
      ],
      state,
    ));
    expect(effects.find((e) => e.kind === "job").cmd).toBe("copy_entries");
  });
});

describe("files dropped by another program", () => {
  // Row indexes as shown: 0 docs, 1 a.txt, 4 c.txt.
  it.each([
    ["on a folder row, into that folder", 0, ["/tmp/x.pdf"], "/home/ann/docs"],
    ["on a file row, into the folder shown", 1, ["/tmp/x.pdf"], "/home/ann"],
    ["on the empty area, into the folder shown", null, ["/tmp/x.pdf"], "/home/ann"],
    ["a folder on its own row, beside it", 0, ["/home/ann/docs"], "/home/ann"],
  ])("copies files dropped %s", (_, row, paths, destination) => {
    const { state, effects } = run([...AT_HOME, { type: "filesDropped", paths, row }]);
    expect(effects.filter((e) => e.kind === "job")).toMatchObject([
      { cmd: "copy_entries", args: { paths, destination } },
    ]);
    expect(state.jobs).toHaveLength(1);
  });
});
