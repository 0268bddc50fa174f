// Every text the status line shows. For a command that failed: the backend's
// error texts put a fixed context in front of the system's own text ("Error
// reading directory Permission denied (os error 13)"); the status line names
// what the user tried instead and keeps the system's text. For a search: its
// progress while it runs and its outcome once it ended.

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
 * @param {{ action: "home" | "folder" | "file" | "search", path?: string }} attempt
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
  return `Cannot open ${attempt.path}: ${reason}`;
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
 *   ended     "N matches", or "No matches" when it found nothing
 * @param {{ folder: string, count: number, running: boolean, hidden?: boolean }} search
 * @returns {string}
 */
export function searchStatusText({ folder, count, running, hidden = false }) {
  const below = hidden ? `${folder}, hidden folders included` : folder;
  if (running) return `Searching below ${below}\u2026 ${matchesText(count)}`;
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
