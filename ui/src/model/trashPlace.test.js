// Tests of the Trash place through the explorer's `update`: opening it as a place of the
// history, its rows, its status line, restoring and deleting with their questions and
// refusals, and reading it again when the home trash changes.
import { describe, expect, it } from "vitest";
import { DIRECTORY_ORDER } from "../lib/sortEntries.js";
import { initialState, statusLine, update, ways } from "./explorer.js";
import { deleteConfirmation } from "./fileOperations.js";
import { TRASH_PLACE, showingTrash } from "./trashPlace.js";

const HOME = {
  current_path: "/home/ann",
  file_data: [
    { name: "a.txt", full_path: "/home/ann/a.txt", file_type: "file", is_dot_file: false },
  ],
};
const FILES = "/home/ann/.local/share/Trash/files";
const item = (name, original, deleted, extra = {}) => ({
  name,
  full_path: `${FILES}/${name}`,
  file_type: "file",
  is_dot_file: false,
  size: 3,
  modified: 1000,
  type: null,
  original_path: original,
  deleted,
  ...extra,
});
const TRASH = {
  items: [
    item("report.txt", "/home/ann/report.txt", 1715949045000),
    item("lost", null, null),
    item("old.txt", "/mnt/usb/old.txt", 1700000000000),
  ],
  homeTrash: FILES,
};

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
const key = (command) => ({ type: "keyPressed", command, at: 0, page: 2 });
const calls = (effects, cmd) => effects.filter((e) => e.kind === "job" && e.cmd === cmd);
const listings = (effects) => effects.filter((e) => e.kind === "listing");
const reply = (effects, cmd, value, ok = true) => ({
  type: "jobEnded",
  jobId: calls(effects, cmd).at(-1).jobId,
  ok,
  value,
});
const IN_TRASH = [{ type: "goHome" }, answer(HOME), { type: "openTrash" }, answer(TRASH)];

describe("the Trash place", () => {
  it("lists the trash as a place of its own and watches the home trash", () => {
    const { state, effects } = run(IN_TRASH);
    expect(listings(effects).at(-1)).toMatchObject({ cmd: "list_trash", args: {} });
    expect(showingTrash(state)).toBe(true);
    expect(state.listing.path).toBe(TRASH_PLACE);
    expect(state.entries.map((row) => row.name)).toEqual(["report.txt", "lost", "old.txt"]);
    // The Deleted column shows the deletion date where the Modified column shows a date.
    expect(state.entries[0].modified).toBe(1715949045000);
    expect(state.entries[0].original_path).toBe("/home/ann/report.txt");
    expect(state.entries[1].modified).toBeNull();
    expect(effects.filter((e) => e.kind === "send" && e.cmd === "watch_dir").at(-1).args).toEqual({
      path: FILES,
    });
    expect(effects.some((e) => e.kind === "space" && e.path === TRASH_PLACE)).toBe(false);
    expect(statusLine(state)).toEqual({ text: "3 items in the trash", failure: false });
    expect(ways(state)).toEqual({ back: true, forward: false, up: false });
  });

  it("is left with Back as a folder is, and comes again with Forward", () => {
    let { state, effects } = run([...IN_TRASH, key("back"), answer(HOME)]);
    expect(state.listing.path).toBe("/home/ann");
    expect(showingTrash(state)).toBe(false);
    ({ state, effects } = run([key("forward"), answer(TRASH)], state));
    expect(listings(effects).at(-1).cmd).toBe("list_trash");
    expect(showingTrash(state)).toBe(true);
  });

  it("says when the trash is empty", () => {
    const { state } = run([{ type: "openTrash" }, answer({ items: [], homeTrash: FILES })]);
    expect(statusLine(state)).toEqual({ text: "The trash is empty", failure: false });
  });

  it("restores the rows chosen, shows refusals and reads the trash again", () => {
    let { state, effects } = run([
      ...IN_TRASH,
      { type: "selectRow", index: 0, toggle: true, range: false },
      { type: "selectRow", index: 2, toggle: true, range: false },
      { type: "rowCommand", command: "restoreFromTrash", entry: TRASH.items[0] },
    ]);
    expect(calls(effects, "restore_from_trash")[0].args).toMatchObject({
      paths: [`${FILES}/report.txt`, `${FILES}/old.txt`],
    });
    const before = state.latest;
    ({ state, effects } = run(
      [
        reply(effects, "restore_from_trash", {
          restored: [{ trashedPath: `${FILES}/report.txt`, path: "/home/ann/report.txt" }],
          failed: [
            {
              path: `${FILES}/old.txt`,
              text: "Cannot restore /mnt/usb/old.txt: File exists (os error 17)",
            },
          ],
        }),
      ],
      state,
    ));
    expect(statusLine(state)).toEqual({
      text: "Cannot restore /mnt/usb/old.txt: File exists (os error 17)",
      failure: true,
    });
    expect(state.selection.paths.size).toBe(0);
    expect(state.latest).toBe(before + 1);
    expect(listings(effects).at(-1).cmd).toBe("list_trash");
  });

  it("asks before deleting for good, Cancel deleting nothing", () => {
    let { state, effects } = run([...IN_TRASH, key("next"), key("deletePermanently")]);
    expect(deleteConfirmation(state)).toEqual({
      title: "Delete 1 item permanently?",
      detail: "\u201clost\u201d will be gone for good; this cannot be undone.",
    });
    ({ state, effects } = run([{ type: "deleteAnswered", confirmed: false }], state));
    expect(deleteConfirmation(state)).toBeNull();
    expect(effects.filter((e) => e.kind === "job" || e.kind === "call")).toEqual([]);
    ({ state, effects } = run(
      [
        { type: "rowCommand", command: "deleteFromTrash", entry: TRASH.items[2] },
        { type: "deleteAnswered", confirmed: true },
      ],
      state,
    ));
    expect(calls(effects, "delete_from_trash")[0].args.paths).toEqual([`${FILES}/old.txt`]);
    expect(calls(effects, "delete_entries")).toEqual([]);
  });

  it("empties every item after asking, and reads the trash again", () => {
    let { state, effects } = run([...IN_TRASH, { type: "emptyTrash" }]);
    expect(deleteConfirmation(state).title).toBe("Delete 3 items permanently?");
    ({ state, effects } = run([{ type: "deleteAnswered", confirmed: true }], state));
    const { jobId } = calls(effects, "empty_trash")[0];
    expect(calls(effects, "empty_trash")[0].args).toEqual({ jobId });
    // The job's progress shows in the status line with Cancel, as a copy's does.
    ({ state } = run(
      [
        {
          type: "jobProgress",
          at: 0,
          payload: { jobId, itemsDone: 1, itemsTotal: 3, bytesDone: 0, bytesTotal: 0, current: "" },
        },
      ],
      state,
    ));
    expect(statusLine(state)).toEqual({
      text: "Deleting 1 of 3 items",
      failure: false,
      action: { label: "Cancel", intent: "cancelJob", jobId },
    });
    ({ state, effects } = run([reply(effects, "empty_trash", { deleted: [], failed: [] })], state));
    expect(listings(effects).at(-1).cmd).toBe("list_trash");
  });

  it("keeps the folder commands out of the trash", () => {
    const { state, effects } = run([
      ...IN_TRASH,
      key("rename"),
      key("newFolder"),
      key("paste"),
      key("parent"),
      { type: "searchStarted", q: "report" },
    ]);
    expect(state.naming).toBeNull();
    expect(showingTrash(state)).toBe(true);
    expect(effects.filter((e) => e.kind === "startSearch" || e.kind === "search")).toEqual([]);
  });

  it("reads the trash again when the home trash changes, and a folder's change elsewhere not", () => {
    const { effects } = run([...IN_TRASH, { type: "folderChanged", path: FILES }]);
    expect(listings(effects).map((e) => e.cmd)).toEqual(["open_root", "list_trash", "list_trash"]);
    const { effects: home } = run([
      { type: "goHome" },
      answer(HOME),
      { type: "folderChanged", path: FILES },
    ]);
    expect(listings(home).map((e) => e.cmd)).toEqual(["open_root"]);
  });
});

describe("a window that starts in the Trash", () => {
  it("shows the Trash from its first listing", () => {
    const { state, effects } = run([
      { type: "goHome" },
      answer({ current_path: TRASH_PLACE, file_data: TRASH.items, homeTrash: FILES }),
    ]);
    expect(showingTrash(state)).toBe(true);
    expect(state.entries).toHaveLength(3);
    expect(state.entries[0].modified).toBe(1715949045000);
    expect(effects.filter((e) => e.kind === "send" && e.cmd === "watch_dir").at(-1).args).toEqual({
      path: FILES,
    });
  });
});
