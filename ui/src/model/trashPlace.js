// The Trash as a place of the explorer: its listing, which the backend reads from
// every trash folder, and its own operations (restore, delete for good, empty),
// each asked first where it loses data and followed by a new reading.
import { failuresText, trashSummaryText } from "../lib/statusText.js";
import { NO_SELECTION, operands } from "./selection.js";

/** @typedef {import("./explorer.js").ExplorerState} ExplorerState */
/** @typedef {import("./explorer.js").Effect} Effect */
/** @typedef {import("../bridge/ipc.js").FileData} FileData */
/** @typedef {FileData & { deleted: number | null, original_path: string | null }} TrashRow */

/** The path the Trash place has in the listing and the history. */
export const TRASH_PLACE = "trash:///";

/**
 * Returns whether the list shows the Trash place.
 * @param {ExplorerState} state
 * @returns {boolean}
 */
export function showingTrash(state) {
  return state.listing.path === TRASH_PLACE && state.search === null;
}

/**
 * Returns the listing command of a place: the Trash's, or null for a folder.
 * @param {string | null} path
 * @returns {{ cmd: string, args: object } | null}
 */
export function placeListing(path) {
  return path === TRASH_PLACE ? { cmd: "list_trash", args: {} } : null;
}

/**
 * Returns the answer of "list_trash" (its rows in `items`), or a window's first
 * listing when it starts in the Trash (in `file_data`), as a listing the list
 * draws: each item's row with its deletion date in the Modified column's place
 * and its original location kept; `watch` is the home trash's folder to follow.
 * @param {{ items?: TrashRow[], file_data?: TrashRow[], homeTrash: string }} value
 * @returns {{ current_path: string, file_data: FileData[], watch: string }}
 */
export function trashListing(value) {
  const rows = value?.items ?? value?.file_data;
  const items = Array.isArray(rows) ? rows : [];
  return {
    current_path: TRASH_PLACE,
    file_data: items.map((item) => ({ ...item, modified: item.deleted ?? null })),
    watch: typeof value?.homeTrash === "string" ? value.homeTrash : "",
  };
}

/**
 * Returns what the status line says about the Trash shown: how many items it holds, or
 * that it is empty.
 * @param {ExplorerState} state
 * @returns {string}
 */
export function trashStatusText(state) {
  return trashSummaryText(state.listing.files.length);
}

// The items an operation acts on: the selection, or the focused row, or the row `entry`
// (and the rest of the selection, when it is selected).
function chosen(state, entry, helpers) {
  const all = operands(state.entries, state.selection, helpers.focusIndex(state));
  if (entry === undefined) return all;
  return entry !== null && state.selection.paths.has(entry.full_path) ? all : [entry];
}

// Starts the Trash job `cmd` as the page's other jobs run: its progress in the status line
// with Cancel, its end coming back as "jobEnded" for a job of `kind` ("delete", "restore").
function startJob(state, effects, kind, cmd, args) {
  const jobCount = state.jobCount + 1;
  const jobId = `${state.searchPrefix}-job-${jobCount}`;
  effects.push({ kind: "job", cmd, args: { ...args, jobId }, jobId, redo: false });
  const job = { id: jobId, kind, progress: null, first: null, at: 0 };
  return { ...state, jobCount, jobs: [...state.jobs, job] };
}

// Whether job `jobId` is one of the Trash's.
function trashJob(state, jobId) {
  const job = state.jobs.find((each) => each.id === jobId);
  return job !== undefined && (job.kind === "delete" || job.kind === "restore");
}

// Asks before deleting `entries` for good; `kind` says which command follows a yes.
function ask(state, entries, kind) {
  if (entries.length === 0) return state;
  const paths = entries.map((entry) => entry.full_path);
  return { ...state, confirm: { paths, names: entries.map((entry) => entry.name), trash: kind } };
}

function restore(state, effects, entries) {
  if (entries.length === 0) return state;
  const paths = entries.map((entry) => entry.full_path);
  return startJob(state, effects, "restore", "restore_from_trash", { paths });
}

// The answer of a restore or a delete: refusals in the status line, then the Trash read again.
function answered(state, effects, action, helpers) {
  const jobs = state.jobs.filter((job) => job.id !== action.jobId);
  const cleared = { ...state, jobs, selection: NO_SELECTION };
  if (!action.ok) {
    effects.push({ kind: "log", value: action.value });
    return helpers.reread(helpers.showFailure(cleared, effects, String(action.value)), effects);
  }
  const failed = Array.isArray(action.value?.failed) ? action.value.failed : [];
  const next =
    failed.length > 0 ? helpers.showFailure(cleared, effects, failuresText(failed)) : cleared;
  return helpers.reread(next, effects);
}

/**
 * The Trash place's part of an update: opening it, and, while it is shown, its row
 * commands, keys and questions; undefined for an action it leaves to the rest of the model.
 * The actions:
 *   { type: "openTrash" }                    show the Trash, as a new place in the history
 *   { type: "rowCommand", command, entry }   "restoreFromTrash", "deleteFromTrash" on a row;
 *                                            "emptyTrash" (entry null) on the list
 *   { type: "emptyTrash" }                   ask, then delete every item of every trash
 *   { type: "jobEnded", jobId, ok, value }   the end of a Trash job (restore, delete)
 * @param {ExplorerState} state
 * @param {Effect[]} effects
 * @param {{ type: string } & Record<string, any>} action
 * @param {{ openPlace: Function, reread: Function, showFailure: Function,
 *   focusIndex: (state: ExplorerState) => number }} helpers
 * @returns {ExplorerState | undefined}
 */
export function trashStep(state, effects, action, helpers) {
  if (action.type === "openTrash") return helpers.openPlace(state, effects, TRASH_PLACE);
  if (action.type === "jobEnded" && trashJob(state, action.jobId)) {
    return answered(state, effects, action, helpers);
  }
  if (action.type === "deleteAnswered" && state.confirm?.trash) {
    const { paths, trash } = state.confirm;
    const asked = { ...state, confirm: null };
    if (!action.confirmed) return asked;
    return trash === "empty"
      ? startJob(asked, effects, "delete", "empty_trash", {})
      : startJob(asked, effects, "delete", "delete_from_trash", { paths });
  }
  if (action.type === "folderChanged" && showingTrash(state)) return helpers.reread(state, effects);
  if (!showingTrash(state)) return undefined;
  switch (action.type) {
    case "emptyTrash":
      return ask(state, state.listing.files, "empty");
    case "rowCommand":
      switch (action.command) {
        case "restoreFromTrash":
          return restore(state, effects, chosen(state, action.entry, helpers));
        case "deleteFromTrash":
          return ask(state, chosen(state, action.entry, helpers), "delete");
        case "emptyTrash":
          return ask(state, state.listing.files, "empty");
        default:
          return state;
      }
    case "keyPressed":
      switch (action.command) {
        case "trash":
        case "deletePermanently":
          return ask(state, chosen(state, undefined, helpers), "delete");
        // Nothing is made, renamed, pasted or undone inside the Trash; there is no folder above.
        case "newFolder":
        case "rename":
        case "copy":
        case "cut":
        case "paste":
        case "undo":
        case "redo":
        case "parent":
          return state;
        default:
          return undefined;
      }
    case "searchStarted":
    case "openParent":
    case "newFolder":
    case "startRename":
      return state;
    default:
      return undefined;
  }
}
