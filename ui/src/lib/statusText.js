// Every text the status line shows. For a command that failed: the backend's
// error texts put a fixed context in front of the system's own text ("Error
// reading directory Permission denied (os error 13)"); the status line names
// what the user tried instead and keeps the system's text. For a search: its
// progress while it runs and its outcome once it ended.

import { fileSizeText, itemsText } from "./sizeText.js";

// Contexts the backend puts in front of a listing's or an opening's failure
// (backend/core/errors.cpp): the only failures the status line shows.
const CONTEXTS = [
  "Error reading root file system: ",
  "Error reading directory ",
  "Error getting entry in dir: ",
  "Error opening file: ",
  "Error getting entry: ",
];

/**
 * Returns the system's part of a command's error text: the text without the
 * backend's contexts in front of it, or the whole text when it has none.
 * @param {unknown} failure the value the command's call was rejected with
 * @returns {string}
 */
export function failureReason(failure) {
  let reason = typeof failure === "string" ? failure : String(failure);
  for (let found = true; found;) {
    found = false;
    for (const context of CONTEXTS) {
      if (reason.startsWith(context) && reason.length > context.length) {
        reason = reason.slice(context.length);
        found = true;
      }
    }
  }
  return reason;
}

/**
 * Returns the status text for a failure of what the user tried:
 *   { action: "home" }               "Cannot open the home folder: REASON"
 *   { action: "folder", path }       "Cannot open folder PATH: REASON"
 *   { action: "file", path }         "Cannot open PATH: REASON"
 *   { action: "search", path }       "Cannot search PATH: REASON"
 *   { action: "link", path }         "REASON" (the refusal names the link and its target)
 * @param {{ action: "home" | "folder" | "file" | "search" | "link", path?: string }} attempt
 * @param {unknown} failure the value the command's call was rejected with
 * @returns {string}
 */
export function failureText(attempt, failure) {
  const reason = failureReason(failure);
  if (attempt.action === "home") return `Cannot open the home folder: ${reason}`;
  if (attempt.action === "search") {
    // The walk names the folder it could not read; the status line names it once.
    const walkContext = `IO error for operation on ${attempt.path}: `;
    const walkReason =
      reason.startsWith(walkContext) && reason.length > walkContext.length
        ? reason.slice(walkContext.length)
        : reason;
    return `Cannot search ${attempt.path}: ${walkReason}`;
  }
  if (attempt.action === "folder") return `Cannot open folder ${attempt.path}: ${reason}`;
  if (attempt.action === "link") return reason;
  return `Cannot open ${attempt.path}: ${reason}`;
}

/**
 * Returns the status text for a file an application could not be started
 * with: "Cannot open PATH with another application: REASON".
 * @param {string} path
 * @param {unknown} failure the desktop's text the call was rejected with
 * @returns {string}
 */
export function openWithFailureText(path, failure) {
  return `Cannot open ${path} with another application: ${failureReason(failure)}`;
}

/**
 * Returns the status text for a terminal that could not be started in a
 * folder: "Cannot open a terminal in PATH: REASON".
 * @param {string} path
 * @param {unknown} failure the text the call was rejected with
 * @returns {string}
 */
export function terminalFailureText(path, failure) {
  return `Cannot open a terminal in ${path}: ${failureReason(failure)}`;
}

/**
 * Returns the status text for an entry that is neither a file nor a folder.
 * @param {string} name
 * @returns {string}
 */
export function unknownEntryText(name) {
  return `Cannot open ${name}: it is neither a file nor a folder`;
}

// Numbers are written the same way whatever the desktop's language, with "," between thousands.
const NUMBERS = new Intl.NumberFormat("en-US");

/**
 * Returns the number of matches in words: "1 match", "0 matches", "12,345 matches".
 * @param {number} count
 * @returns {string}
 */
export function matchesText(count) {
  return count === 1 ? "1 match" : `${NUMBERS.format(count)} matches`;
}

/**
 * Returns the status text of a search below `folder` (the path as the path bar
 * shows it) with `count` matches so far:
 *   running   "Searching below FOLDER… N matches", or, when it walks hidden
 *             folders too, "Searching below FOLDER, hidden folders included… N matches"
 *   ended     "N matches", or "No matches" when it found nothing, or
 *             "N matches, sorting…" while a long list is being sorted
 * @param {{ folder: string, count: number, running: boolean, hidden?: boolean, sorting?: boolean }} search
 * @returns {string}
 */
export function searchStatusText({ folder, count, running, hidden = false, sorting = false }) {
  const below = hidden ? `${folder}, hidden folders included` : folder;
  if (running) return `Searching below ${below}\u2026 ${matchesText(count)}`;
  if (sorting) return `${matchesText(count)}, sorting\u2026`;
  return count === 0 ? "No matches" : matchesText(count);
}

const counted = (count, one, many) =>
  count === 1 ? `1 ${one}` : `${NUMBERS.format(count)} ${many}`;

/**
 * Returns the summary of a shown folder: "N folders, M files", then, when dot
 * files are hidden and there are some, " (K hidden)", then, when known, the
 * free space of its file system as `freeText` gives it (", 12.3 GB free").
 * Entries that are neither folders nor files count as files.
 * @param {{ folders: number, files: number, hidden: number, free?: string | null }} summary
 * @returns {string}
 */
export function folderSummaryText({ folders, files, hidden, free = null }) {
  const shown = `${counted(folders, "folder", "folders")}, ${counted(files, "file", "files")}`;
  const withHidden = hidden > 0 ? `${shown} (${NUMBERS.format(hidden)} hidden)` : shown;
  return free === null ? withHidden : `${withHidden}, ${free} free`;
}

/**
 * Returns the status text for a shown folder that no longer exists, when the
 * view moved to `shown`, the nearest folder above it that does.
 * @param {string} gone
 * @param {string} shown
 * @returns {string}
 */
export function goneFolderText(gone, shown) {
  return `${gone} no longer exists: showing ${shown}`;
}

/**
 * Returns whether a listing's failure says the folder is not there (any more):
 * no such file or directory, or a piece of its path is not a folder.
 * @param {unknown} failure
 * @returns {boolean}
 */
export function folderVanished(failure) {
  return /\(os error (2|20)\)$/.test(failureReason(failure));
}

/**
 * Returns why a file operation is refused on a path whose name is not valid
 * UTF-8: the file commands take path texts, which cannot spell it.
 * @param {string} path the path as shown
 * @returns {string}
 */
export function unspellableText(path) {
  return `Cannot change ${path}: its name is not valid UTF-8`;
}

/**
 * Returns the status text of a selection: "N selected", with the total size of
 * the rows whose size is known: "N selected (1.5 kB)".
 * @param {number} count
 * @param {number | null} bytes
 * @returns {string}
 */
export function selectionText(count, bytes) {
  const selected = `${NUMBERS.format(count)} selected`;
  return bytes === null ? selected : `${selected} (${fileSizeText(bytes)})`;
}

/**
 * Returns what the status line says while the Trash is shown: "N items in the trash", or
 * "The trash is empty".
 * @param {number} count
 * @returns {string}
 */
export function trashSummaryText(count) {
  return count === 0 ? "The trash is empty" : `${itemsText(count)} in the trash`;
}

/**
 * Returns what the status line says once entries went to the trash:
 * "Moved N items to the trash".
 * @param {number} count
 * @returns {string}
 */
export function trashedText(count) {
  return `Moved ${itemsText(count)} to the trash`;
}

/**
 * Returns what the status line says once a copy or move job ended with
 * `count` items done: "Copied N items", "Moved N items", or, cancelled,
 * "Copying cancelled after N items".
 * @param {"copy" | "move"} kind
 * @param {number} count
 * @param {boolean} cancelled
 * @returns {string}
 */
export function jobEndText(kind, count, cancelled) {
  if (cancelled) {
    return `${kind === "move" ? "Moving" : "Copying"} cancelled after ${itemsText(count)}`;
  }
  return `${kind === "move" ? "Moved" : "Copied"} ${itemsText(count)}`;
}

/**
 * Returns the status text for the entries an operation could not handle: the
 * first one's text (the backend's, naming the entry and the reason), and how
 * many others failed too.
 * @param {{ text: string }[]} failed at least one
 * @returns {string}
 */
export function failuresText(failed) {
  const first = failed[0].text;
  return failed.length === 1 ? first : `${first} (and ${NUMBERS.format(failed.length - 1)} more)`;
}

// How many names the delete question lists.
const NAMES_LISTED = 3;

/**
 * Returns the question asked before deleting entries for good: how many, and
 * the first few names.
 * @param {string[]} names at least one
 * @returns {{ title: string, detail: string }}
 */
export function deleteQuestion(names) {
  const quoted = names.slice(0, NAMES_LISTED).map((name) => `\u201c${name}\u201d`);
  const rest = names.length - quoted.length;
  const listed =
    rest > 0 ? `${quoted.join(", ")} and ${NUMBERS.format(rest)} more` : quoted.join(", ");
  return {
    title: `Delete ${itemsText(names.length)} permanently?`,
    detail: `${listed} will be gone for good; this cannot be undone.`,
  };
}

/**
 * Returns the question a conflict asks: which name is taken where.
 * @param {{ target: string, sourceIsFolder: boolean, targetIsFolder: boolean }} conflict
 * @returns {string}
 */
export function conflictQuestion({ target, sourceIsFolder, targetIsFolder }) {
  const cut = target.lastIndexOf("/");
  const name = target.slice(cut + 1);
  const folder = target.slice(0, cut) || "/";
  const what = targetIsFolder ? "A folder" : "A file";
  const merge = sourceIsFolder && targetIsFolder ? " Merge the folders?" : "";
  return `${what} named \u201c${name}\u201d already exists in ${folder}.${merge}`;
}

/**
 * Returns the seconds left in words: "5 s left", "3 min left", "2 h left".
 * @param {number} seconds
 * @returns {string}
 */
function timeLeftText(seconds) {
  if (seconds < 60) return `${Math.max(1, Math.ceil(seconds))} s left`;
  if (seconds < 3600) return `${Math.ceil(seconds / 60)} min left`;
  return `${Math.ceil(seconds / 3600)} h left`;
}

// The Trash's jobs, which count items only.
const ITEM_JOBS = { delete: "Deleting", restore: "Restoring" };

/**
 * Returns a job's progress: "Copying 2 of 5 items, 1.5 MB of 10 MB, 3 MB/s,
 * 4 s left"; the rate and time left once known (bytes per second). The
 * Trash's jobs count items alone: "Deleting 2 of 5 items", "Restoring 1 of 2 items".
 * @param {{ kind: "copy" | "move" | "delete" | "restore", itemsDone: number,
 *   itemsTotal: number, bytesDone: number, bytesTotal: number, rate: number | null }} job
 * @returns {string}
 */
export function jobProgressText({ kind, itemsDone, itemsTotal, bytesDone, bytesTotal, rate }) {
  if (kind in ITEM_JOBS) {
    return `${ITEM_JOBS[kind]} ${NUMBERS.format(itemsDone)} of ${itemsText(itemsTotal)}`;
  }
  const verb = kind === "move" ? "Moving" : "Copying";
  const parts = [
    `${verb} ${NUMBERS.format(itemsDone)} of ${itemsText(itemsTotal)}`,
    `${fileSizeText(bytesDone)} of ${fileSizeText(bytesTotal)}`,
  ];
  if (rate !== null && rate > 0) {
    parts.push(`${fileSizeText(Math.round(rate))}/s`);
    if (bytesTotal > bytesDone) parts.push(timeLeftText((bytesTotal - bytesDone) / rate));
  }
  return parts.join(", ");
}

// --- The sidebar's places ---

/**
 * Returns the status text after Ctrl+D: the folder bookmarked, or already a bookmark.
 * @param {string} path
 * @param {boolean} added
 * @returns {string}
 */
export function bookmarkAddedText(path, added) {
  return added ? `Bookmarked ${path}` : `${path} is bookmarked already`;
}

// What each action on a place is called in its failure text.
const PLACE_ACTIONS = {
  mount: "mount",
  unmount: "unmount",
  eject: "eject",
  open: "open",
};

/**
 * Returns the status text for an action on a place that failed: a volume's mount, unmount or
 * eject, or opening an unmounted volume, with the system's own text; a bookmark's change
 * shows the backend's text as it is.
 * @param {"mount" | "unmount" | "eject" | "open" | "bookmark"} action
 * @param {string} name the place's name
 * @param {unknown} failure the value the command was rejected with
 * @returns {string}
 */
export function placeFailureText(action, name, failure) {
  const reason = failureReason(failure);
  if (!(action in PLACE_ACTIONS)) return reason;
  return `Cannot ${PLACE_ACTIONS[action]} ${name}: ${reason}`;
}
