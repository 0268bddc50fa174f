// The model's part for changing files: the selection, the inline name field of
// a new folder or a rename, the trash, deleting for good, the desktop's
// clipboard, copy and move jobs with their conflicts and progress, and undo
// and redo of what this run did. Pure like the rest of the model: it returns
// the next state and pushes effects, and the explorer's `update` calls it
// before its own steps (`fileStep`) and after them (`settleFiles`).
import {
  deleteQuestion,
  failuresText,
  jobEndText,
  jobProgressText,
  selectionText,
  trashedText,
  unspellableText,
} from "../lib/statusText.js";
import { baseName, folderOf, freeFolderName } from "../lib/names.js";
import {
  NO_SELECTION,
  everyRow,
  keptShown,
  operands,
  ranged,
  selectionSummary,
  toggled,
} from "./selection.js";

/** @typedef {import("../bridge/ipc.js").FileData} FileData */

/** How long a notice ("Moved 2 items to the trash") stays in the status line, in milliseconds. */
export const NOTICE_SHOWN_MS = 10000;

/**
 * One operation this run did, as undo needs it: what it was and, for each
 * entry, where it was before (empty for a new folder) and where it is now.
 * @typedef {{ kind: "create_folder" | "rename" | "trash" | "copy" | "move",
 *   items: { before: string, now: string }[] }} Operation
 */

/**
 * A copy or move job running: its id, its kind, its latest progress and the
 * first one seen (for the rate), with when each came.
 * @typedef {{ id: string, kind: "copy" | "move", progress: object | null, first: { at: number,
 *   bytes: number } | null, at: number }} Job
 */

/**
 * The file operations' part of the explorer's state.
 * @typedef {object} FileState
 * @property {import("./selection.js").Selection} selection
 * @property {{ mode: "create" | "rename", folder: string, path: string | null, name: string,
 *   isFolder: boolean } | null} naming the inline name field open, if any
 * @property {{ text: string, undo: boolean, ticket: number } | null} notice what the status
 *   line says after an operation, with an Undo button when `undo`
 * @property {{ paths: string[], names: string[] } | null} confirm the question before
 *   deleting for good
 * @property {{ done: Operation[], undone: Operation[] }} undo
 * @property {Job[]} jobs
 * @property {object[]} conflicts the jobs' questions, oldest first
 * @property {number} jobCount how many jobs this page has named
 * @property {string | null} pendingFocus a path the focus goes to once the list shows it
 * @property {string[] | null} dragging the paths of the rows being dragged, while they are
 */

/**
 * Returns the file operations' state at start.
 * @returns {FileState}
 */
export function initialFileState() {
  return {
    selection: NO_SELECTION,
    naming: null,
    notice: null,
    confirm: null,
    undo: { done: [], undone: [] },
    jobs: [],
    conflicts: [],
    jobCount: 0,
    pendingFocus: null,
    dragging: null,
  };
}

// The index of the focused row, as `ringIndex` finds it.
function focusedIndex(state) {
  const { entries, focus } = state;
  if (entries.length === 0) return 0;
  if (focus.path !== null) {
    const found = entries.findIndex((entry) => entry.full_path === focus.path);
    if (found >= 0) return found;
  }
  return Math.min(focus.index, entries.length - 1);
}

function moveFocus(state, index) {
  const clamped = Math.max(0, Math.min(index, state.entries.length - 1));
  const path = state.entries[clamped]?.full_path ?? null;
  return { ...state, focus: { index: clamped, path, ticket: state.focus.ticket + 1 } };
}

function notify(state, effects, text, undo) {
  const ticket = (state.notice?.ticket ?? 0) + 1;
  effects.push({ kind: "timer", ms: NOTICE_SHOWN_MS, action: { type: "noticeExpired", ticket } });
  return { ...state, notice: { text, undo, ticket } };
}

// A command whose answer comes back as `reply` with `ok` and `value`.
function call(effects, cmd, args, reply) {
  effects.push({ kind: "call", cmd, args, reply });
}

// Records `operation` for undo; a new operation (not a redo) forgets what was undone.
function recorded(state, operation, redo) {
  if (operation.items.length === 0) return state;
  const done = [...state.undo.done, operation];
  return { ...state, undo: { done, undone: redo ? state.undo.undone : [] } };
}

// The folder new entries go to: the one listed (also the one searched below).
function shownFolder(state) {
  return state.listing.path;
}

function targets(state) {
  return operands(state.entries, state.selection, focusedIndex(state));
}

function startNewFolder(state) {
  const folder = shownFolder(state);
  if (folder === "" || state.search !== null) return state;
  const name = freeFolderName(state.listing.files.map((entry) => entry.name));
  return { ...state, naming: { mode: "create", folder, path: null, name, isFolder: true } };
}

function startRename(state, entry) {
  if (!entry) return state;
  const naming = {
    mode: "rename",
    folder: folderOf(entry.full_path),
    path: entry.full_path,
    name: entry.name,
    isFolder: entry.file_type === "dir",
  };
  return { ...state, naming };
}

function nameCommitted(state, effects, name) {
  const { naming } = state;
  if (naming === null) return state;
  if (naming.mode === "rename") {
    if (name === naming.name) return { ...state, naming: null };
    call(
      effects,
      "rename_entry",
      { path: naming.path, name },
      { type: "renamed", from: naming.path },
    );
  } else {
    call(effects, "create_folder", { path: naming.folder, name }, { type: "folderCreated" });
  }
  return state;
}

function trash(state, effects, paths) {
  if (paths.length === 0) return state;
  call(effects, "trash_entries", { paths }, { type: "trashed" });
  return state;
}

function askDelete(state, entries) {
  if (entries.length === 0) return state;
  const paths = entries.map((entry) => entry.full_path);
  return { ...state, confirm: { paths, names: entries.map((entry) => entry.name) } };
}

// A failed command: its text in the status line.
function failed(state, effects, helpers, value) {
  effects.push({ kind: "log", value });
  return helpers.showFailure(state, effects, typeof value === "string" ? value : String(value));
}

// The list is read again after an operation and the focus goes to `path` once shown.
function afterChange(state, effects, helpers, path = null) {
  const next = path === null ? state : { ...state, pendingFocus: path };
  return helpers.reread(next, effects);
}

function startJob(state, effects, kind, paths, destination, redo = false) {
  if (paths.length === 0 || destination === "") return state;
  const jobCount = state.jobCount + 1;
  const jobId = `${state.searchPrefix}-job-${jobCount}`;
  effects.push({
    kind: "job",
    cmd: kind === "move" ? "move_entries" : "copy_entries",
    args: { paths, destination, jobId },
    jobId,
    redo,
  });
  const job = { id: jobId, kind, progress: null, first: null, at: 0 };
  return { ...state, jobCount, jobs: [...state.jobs, job] };
}

function jobProgress(state, payload, at) {
  const jobs = state.jobs.map((job) => {
    if (job.id !== payload.jobId) return job;
    const first = job.first ?? { at, bytes: payload.bytesDone };
    return { ...job, progress: payload, first, at };
  });
  return { ...state, jobs };
}

function jobEnded(state, effects, helpers, { jobId, ok, value, redo }) {
  const job = state.jobs.find((each) => each.id === jobId);
  const left = { ...state, jobs: state.jobs.filter((each) => each.id !== jobId) };
  const conflictsLeft = {
    ...left,
    conflicts: left.conflicts.filter((conflict) => conflict.jobId !== jobId),
  };
  if (!job) return conflictsLeft;
  if (!ok) return afterChange(failed(conflictsLeft, effects, helpers, value), effects, helpers);
  const items = value.done.map((item) => ({ before: item.source, now: item.target }));
  let next = recorded(conflictsLeft, { kind: job.kind, items }, redo);
  next = notify(
    next,
    effects,
    jobEndText(job.kind, items.length, value.cancelled),
    items.length > 0,
  );
  if (value.error !== null) next = failed(next, effects, helpers, value.error);
  else if (value.failed.length > 0)
    next = failed(next, effects, helpers, failuresText(value.failed));
  return afterChange(next, effects, helpers, items[0]?.now ?? null);
}

function answerConflict(state, effects, { choice, applyToAll }) {
  const [asked, ...rest] = state.conflicts;
  if (!asked) return state;
  effects.push({
    kind: "send",
    cmd: "answer_conflict",
    args: { jobId: asked.jobId, choice, applyToAll },
  });
  return { ...state, conflicts: rest };
}

function undo(state, effects) {
  const { done, undone } = state.undo;
  const operation = done.at(-1);
  if (!operation) return state;
  call(effects, "undo_operation", operation, { type: "undone", operation });
  return { ...state, undo: { done: done.slice(0, -1), undone } };
}

// Does again what was undone last: the same operation from where its entries are back.
function redo(state, effects) {
  const { done, undone } = state.undo;
  const operation = undone.at(-1);
  if (!operation) return state;
  const next = { ...state, undo: { done, undone: undone.slice(0, -1) } };
  const { kind, items } = operation;
  const befores = items.map((item) => item.before);
  switch (kind) {
    case "rename":
      call(
        effects,
        "rename_entry",
        { path: items[0].before, name: baseName(items[0].now) },
        { type: "renamed", from: items[0].before, redo: true },
      );
      return next;
    case "create_folder":
      call(
        effects,
        "create_folder",
        { path: folderOf(items[0].now), name: baseName(items[0].now) },
        { type: "folderCreated", redo: true },
      );
      return next;
    case "trash":
      call(effects, "trash_entries", { paths: befores }, { type: "trashed", redo: true });
      return next;
    default:
      return startJob(next, effects, kind, befores, folderOf(items[0].now), true);
  }
}

function undone(state, effects, helpers, { ok, value, operation }) {
  if (!ok) return afterChange(failed(state, effects, helpers, value), effects, helpers);
  let next = state;
  if (value.undone.length > 0) {
    const back = { kind: operation.kind, items: value.undone };
    next = { ...next, undo: { done: next.undo.done, undone: [...next.undo.undone, back] } };
  }
  next = { ...next, notice: null };
  if (value.failed.length > 0) next = failed(next, effects, helpers, failuresText(value.failed));
  return afterChange(next, effects, helpers, value.undone[0]?.before || null);
}

// Commands that act on the rows chosen, and those that write into the folder shown.
const ON_ROWS = new Set(["rename", "trash", "deletePermanently", "copy", "cut"]);
const INTO_FOLDER = new Set(["newFolder", "paste"]);

// The refusal of a command on rows whose path only their real bytes spell (the file
// commands take path texts, which would name another file), or in such a folder; null
// when the command may go on.
function unspellable(state, command, entries) {
  if (ON_ROWS.has(command)) {
    const entry = entries.find((each) => typeof each.full_path_bytes === "string");
    if (entry) return unspellableText(entry.full_path);
  }
  if (INTO_FOLDER.has(command) && typeof state.listing.bytes === "string") {
    return unspellableText(state.listing.path);
  }
  return null;
}

// Acts on a key command that concerns the selection or files; undefined for others.
function fileKey(state, effects, command, helpers) {
  const refusal = unspellable(state, command, targets(state));
  if (refusal !== null) return helpers.showFailure(state, effects, refusal);
  const current = focusedIndex(state);
  switch (command) {
    case "toggleSelection": {
      const entry = state.entries[current];
      return entry
        ? { ...state, selection: toggled(state.selection, entry.full_path, current) }
        : state;
    }
    case "extendNext":
    case "extendPrevious": {
      if (state.entries.length === 0) return state;
      const to = Math.max(
        0,
        Math.min(current + (command === "extendNext" ? 1 : -1), state.entries.length - 1),
      );
      const selection = ranged(state.selection, state.entries, current, to);
      return moveFocus({ ...state, selection }, to);
    }
    case "selectAll":
      return { ...state, selection: everyRow(state.entries) };
    case "leaveSearch":
      return state.selection.paths.size > 0 ? { ...state, selection: NO_SELECTION } : undefined;
    case "newFolder":
      return startNewFolder(state);
    case "rename":
      return targets(state).length === 1 ? startRename(state, targets(state)[0]) : state;
    case "trash":
      return trash(
        state,
        effects,
        targets(state).map((entry) => entry.full_path),
      );
    case "deletePermanently":
      return askDelete(state, targets(state));
    case "undo":
      return undo(state, effects);
    case "redo":
      return redo(state, effects);
    case "copy":
    case "cut":
      return toClipboard(state, effects, targets(state), command === "cut");
    case "paste":
      return paste(state, effects, shownFolder(state));
    default:
      return undefined;
  }
}

function toClipboard(state, effects, entries, cut) {
  if (entries.length === 0) return state;
  const paths = entries.map((entry) => entry.full_path);
  call(
    effects,
    "set_clipboard_files",
    { paths, cut },
    { type: "clipboardSet", cut, count: paths.length },
  );
  return state;
}

function paste(state, effects, destination) {
  if (destination === "") return state;
  call(effects, "read_clipboard_files", {}, { type: "clipboardRead", destination });
  return state;
}

// A command of a row's menu: on the selected rows when that row is one of them,
// otherwise on that row alone; the list's menu (no row) pastes into the folder shown.
function rowCommand(state, effects, { command, entry }, helpers) {
  const chosen =
    entry !== null && state.selection.paths.has(entry.full_path) ? targets(state) : [entry];
  const refusal = unspellable(state, command, entry === null ? [] : chosen);
  if (refusal !== null) return helpers.showFailure(state, effects, refusal);
  if (entry === null) {
    if (command === "newFolder") return startNewFolder(state);
    return command === "paste" ? paste(state, effects, shownFolder(state)) : state;
  }
  const entries = state.selection.paths.has(entry.full_path) ? targets(state) : [entry];
  switch (command) {
    case "rename":
      return startRename(state, entry);
    case "trash":
      return trash(
        state,
        effects,
        entries.map((each) => each.full_path),
      );
    case "deletePermanently":
      return askDelete(state, entries);
    case "copy":
    case "cut":
      return toClipboard(state, effects, entries, command === "cut");
    case "paste":
      return entry.file_type === "dir" ? paste(state, effects, entry.full_path) : state;
    default:
      return state;
  }
}

function selectRow(state, { index, toggle, range }) {
  const entry = state.entries[index];
  if (!entry) return state;
  const current = focusedIndex(state);
  const selection = range
    ? ranged(state.selection, state.entries, current, index, toggle)
    : toggled(state.selection, entry.full_path, index);
  const focused = { ...state, selection };
  return { ...focused, focus: { index, path: entry.full_path, ticket: state.focus.ticket } };
}

/**
 * Acts on `action` when it concerns the selection or files and returns the
 * next state; returns undefined for every other action. Its actions:
 *   { type: "keyPressed", command }          the key commands of the selection and files
 *                                            (see keys.js); others go on to the explorer
 *   { type: "selectRow", index, toggle, range } Ctrl+click (toggle) or Shift+click (range)
 *   { type: "rowCommand", command, entry }   a row's menu (entry null: the list's menu)
 *   { type: "nameCommitted", name } { type: "nameCancelled" }  the name field
 *   { type: "deleteAnswered", confirmed }    the delete question answered
 *   { type: "answerConflict", choice, applyToAll } { type: "cancelJob", jobId }
 *   { type: "jobProgress", payload, at } { type: "jobConflict", payload }  job events
 *   { type: "jobEnded", jobId, ok, value, redo } a job's answer
 *   { type: "dragStarted", paths } { type: "dragEnded" } rows dragged from the list
 *   { type: "droppedOnRow", entry, copy }    dragged rows dropped on a folder row
 *   { type: "filesDropped", paths, row }     files of another program dropped on the list,
 *                                            over row `row` (an index, or null)
 *   { type: "noticeExpired", ticket }
 *   { type: "showNotice", text }             a text of another part (the sidebar) for a while
 *   and the answers of its "call" effects: "renamed", "folderCreated", "trashed", "deleted",
 *   "undone", "clipboardSet", "clipboardRead", each with `ok` and `value`. `helpers` are the
 * explorer's own steps: `reread` (read the shown folder again in place) and
 * `showFailure` (a text in the status line for a while).
 * @param {object} state the explorer's state
 * @param {object[]} effects
 * @param {{ type: string } & Record<string, any>} action
 * @param {{ reread: Function, showFailure: Function }} helpers
 * @returns {object | undefined}
 */
export function fileStep(state, effects, action, helpers) {
  switch (action.type) {
    case "keyPressed":
      return fileKey(state, effects, action.command, helpers);
    case "selectRow":
      return selectRow(state, action);
    case "newFolder":
      return startNewFolder(state);
    case "startRename":
      return startRename(state, action.entry);
    case "nameCommitted":
      return nameCommitted(state, effects, action.name);
    case "nameCancelled":
      return state.naming === null ? state : { ...state, naming: null };
    case "renamed":
    case "folderCreated": {
      if (!action.ok) {
        // The field stays open for another name; redo failures only say why.
        return failed(state, effects, helpers, action.value);
      }
      const operation =
        action.type === "renamed"
          ? { kind: "rename", items: [{ before: action.from, now: action.value }] }
          : { kind: "create_folder", items: [{ before: "", now: action.value }] };
      const closed = action.redo ? state : { ...state, naming: null };
      return afterChange(recorded(closed, operation, action.redo), effects, helpers, action.value);
    }
    case "rowCommand":
      return rowCommand(state, effects, action, helpers);
    case "trashed": {
      if (!action.ok) return failed(state, effects, helpers, action.value);
      const { trashed, failed: refused } = action.value;
      const items = trashed.map((item) => ({ before: item.path, now: item.trashedPath }));
      let next = recorded(
        { ...state, selection: NO_SELECTION },
        { kind: "trash", items },
        action.redo,
      );
      if (items.length > 0) next = notify(next, effects, trashedText(items.length), true);
      const noTrash = refused.filter((item) => item.noTrash).map((item) => item.path);
      if (refused.length > 0) next = failed(next, effects, helpers, failuresText(refused));
      if (noTrash.length > 0)
        next = { ...next, confirm: { paths: noTrash, names: noTrash.map(baseName) } };
      return afterChange(next, effects, helpers);
    }
    case "deleteAnswered": {
      if (state.confirm === null) return state;
      const { paths } = state.confirm;
      if (action.confirmed) call(effects, "delete_entries", { paths }, { type: "deleted" });
      return { ...state, confirm: null };
    }
    case "deleted": {
      if (!action.ok) return failed(state, effects, helpers, action.value);
      const cleared = { ...state, selection: NO_SELECTION };
      const next =
        action.value.failed.length > 0
          ? failed(cleared, effects, helpers, failuresText(action.value.failed))
          : cleared;
      return afterChange(next, effects, helpers);
    }
    case "undo":
      return undo(state, effects);
    case "undone":
      return undone(state, effects, helpers, action);
    case "clipboardSet":
      return action.ok ? state : failed(state, effects, helpers, action.value);
    case "clipboardRead": {
      if (!action.ok) return failed(state, effects, helpers, action.value);
      const { paths, cut } = action.value;
      return startJob(state, effects, cut ? "move" : "copy", paths, action.destination);
    }
    case "jobProgress":
      return jobProgress(state, action.payload, action.at);
    case "jobConflict":
      return state.jobs.some((job) => job.id === action.payload.jobId)
        ? { ...state, conflicts: [...state.conflicts, action.payload] }
        : state;
    case "answerConflict":
      return answerConflict(state, effects, action);
    case "cancelJob":
      effects.push({ kind: "send", cmd: "cancel_job", args: { jobId: action.jobId } });
      return state;
    case "jobEnded":
      return jobEnded(state, effects, helpers, action);
    case "dragStarted":
      return { ...state, dragging: action.paths };
    case "dragEnded":
      return state.dragging === null ? state : { ...state, dragging: null };
    case "droppedOnRow":
      return dropped(state, effects, action);
    case "filesDropped":
      return droppedFromOutside(state, effects, action);
    case "noticeExpired":
      return state.notice !== null && state.notice.ticket === action.ticket
        ? { ...state, notice: null }
        : state;
    case "showNotice":
      return notify(state, effects, action.text, false);
    default:
      return undefined;
  }
}

/**
 * Returns the paths a drag of `entry`'s row carries: the selected rows when it
 * is one of them, otherwise that row; none when one of them has a name the
 * file commands cannot spell.
 * @param {object} state
 * @param {FileData} entry
 * @returns {string[]}
 */
export function draggedPaths(state, entry) {
  const entries = state.selection.paths.has(entry.full_path) ? targets(state) : [entry];
  if (unspellable(state, "copy", entries) !== null) return [];
  return entries.map((each) => each.full_path);
}

// Rows dropped on the folder row `entry`: moved into it, or copied with Ctrl; never into
// one of themselves.
function dropped(state, effects, { entry, copy }) {
  const paths = state.dragging;
  const done = { ...state, dragging: null };
  if (paths === null || entry.file_type !== "dir" || paths.includes(entry.full_path)) return done;
  return startJob(done, effects, copy ? "copy" : "move", paths, entry.full_path);
}

// Files another program dropped: copied into the folder row they fell on, or else
// into the folder shown; never onto a row of their own.
function droppedFromOutside(state, effects, { paths, row }) {
  const entry = row === null ? undefined : state.entries[row];
  const onFolder =
    entry !== undefined && entry.file_type === "dir" && !paths.includes(entry.full_path);
  return startJob(state, effects, "copy", paths, onFolder ? entry.full_path : shownFolder(state));
}

/**
 * Brings the file operations' state in line with what the explorer's own
 * step changed: another list shown from its top clears the selection and
 * closes the name field and the delete question; rows read again keep the
 * selection by path; a path waiting for the focus gets it once shown.
 * @param {object} previous the state before the action
 * @param {object} next the state after it
 * @returns {object}
 */
export function settleFiles(previous, next) {
  let state = next;
  if (state.navigation !== previous.navigation) {
    if (state.selection.paths.size > 0 || state.naming !== null || state.confirm !== null) {
      state = { ...state, selection: NO_SELECTION, naming: null, confirm: null };
    }
  } else if (state.entries !== previous.entries) {
    const selection = keptShown(state.selection, state.entries);
    if (selection !== state.selection) state = { ...state, selection };
  }
  if (state.pendingFocus !== null && state.entries !== previous.entries) {
    const index = state.entries.findIndex((entry) => entry.full_path === state.pendingFocus);
    if (index >= 0) state = { ...moveFocus(state, index), pendingFocus: null };
  }
  return state;
}

/**
 * Returns what the status line says for the file operations, or null when
 * they have nothing to say: a running job's progress (with Cancel), a notice
 * (with Undo when it can be undone), the selection's count and size.
 * @param {object} state
 * @returns {{ text: string, failure: boolean, action?: { label: string, intent: string,
 *   jobId?: string } } | null}
 */
export function fileStatus(state) {
  const job = state.jobs[0];
  if (job) {
    const progress = job.progress ?? { itemsDone: 0, itemsTotal: 0, bytesDone: 0, bytesTotal: 0 };
    const seconds = job.first === null ? 0 : (job.at - job.first.at) / 1000;
    const rate = seconds > 0 ? (progress.bytesDone - job.first.bytes) / seconds : null;
    const others = state.jobs.length - 1;
    const text = jobProgressText({ kind: job.kind, ...progress, rate });
    return {
      text: others > 0 ? `${text} (and ${others} more ${others === 1 ? "job" : "jobs"})` : text,
      failure: false,
      action: { label: "Cancel", intent: "cancelJob", jobId: job.id },
    };
  }
  if (state.notice !== null) {
    const { text, undo: canUndo } = state.notice;
    return canUndo && state.undo.done.length > 0
      ? { text, failure: false, action: { label: "Undo", intent: "undo" } }
      : { text, failure: false };
  }
  if (state.selection.paths.size > 0) {
    const { count, bytes } = selectionSummary(state.entries, state.selection);
    return { text: selectionText(count, bytes), failure: false };
  }
  return null;
}

/**
 * Returns the delete question for the confirmation shown, or null.
 * @param {object} state
 * @returns {{ title: string, detail: string } | null}
 */
export function deleteConfirmation(state) {
  return state.confirm === null ? null : deleteQuestion(state.confirm.names);
}
