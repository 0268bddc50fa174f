// The explorer's model: its whole state and one pure `update` that takes an
// action (something the user asked for, an answer or an event from the
// backend, a timer that ran out) and returns the next state with the effects
// to carry out. Nothing here touches the bridge, the DOM, storage, the
// clipboard or timers: effects are plain values that `explorerEffects.js`
// carries out, turning their outcomes back into actions.
//
// Every listing the page asks for carries a token and only the answer to the
// latest one is shown; navigation, reading the folder again and leaving search
// matches all ask through `requestListing`. A search is a mode: the list shows
// the newest search's matches until the user goes to a folder or presses
// Escape, and a search the list no longer follows is stopped. A search is also
// a place in the history: the results last left complete are held there, so
// going back to them shows them again, focused row in place, without searching.
import { COMPACT_RECORDS } from "../bridge/runtime.js";
import { hideDotFiles, visibleEntries } from "../lib/dotFiles.js";
import { expandSome, firstScreen } from "../lib/firstScreen.js";
import {
  EMPTY_HISTORY,
  current,
  holdResults,
  isSearch,
  leaveForFolder,
  move,
  neighbour,
  visit,
  visitSearch,
} from "../lib/history.js";
import { typeAheadIndex } from "../lib/keys.js";
import { fileStatus, fileStep, initialFileState, settleFiles } from "./fileOperations.js";
import {
  TRASH_PLACE,
  placeListing,
  showingTrash,
  trashListing,
  trashStatusText,
  trashStep,
} from "./trashPlace.js";
import { breadcrumbArgs, parentArgs, pathArgs } from "../lib/pathArgs.js";
import { searchEventApplies, withSearchEvent } from "../lib/searchEvents.js";
import { fileSizeText } from "../lib/sizeText.js";
import {
  DIRECTORY_ORDER,
  FIRST_ORDER,
  clickedOrder,
  foldName,
  orderEntries,
  orderInSlices,
  orderText,
} from "../lib/sortEntries.js";
import {
  failureText,
  folderSummaryText,
  folderVanished,
  goneFolderText,
  searchStatusText,
  unknownEntryText,
} from "../lib/statusText.js";

/** @typedef {import("../bridge/ipc.js").FileData} FileData */
/** @typedef {import("../lib/keys.js").KeyCommand} KeyCommand */

/** How long a failure stays in the status line, in milliseconds. */
export const FAILURE_SHOWN_MS = 5000;
/** Type-ahead letters typed within this many milliseconds of each other make one text. */
export const TYPE_AHEAD_MS = 1000;
/** The key under which the chosen order is stored. */
export const ORDER_KEY = "tarnwick.order";
/** At most this many folders are counted by one "count_entries" call. */
export const COUNT_BATCH = 100;
/**
 * A listing of more rows than this is first shown as its first rows in order, this many,
 * enough for a tall window and the margin the list draws below it; the whole list follows
 * once that screen is drawn.
 */
export const FIRST_SCREEN_ROWS = 256;
/** A listing of at most this many entries is sorted whole before it is shown. */
export const SORTED_WHOLE = 2000;
// The slices of the whole list's sort taken in one task: a few milliseconds of work each.
const WHOLE_LIST_STEPS = 4;
// The actions that need no more of the list than its first rows: any other sorts the whole
// list first, when only the first rows are in order.
const FIRST_ROWS_DO = new Set([
  "orderFinished",
  "answer",
  "focusRow",
  "spaceKnown",
  "counted",
  "rowsShown",
  "failureExpired",
  "rowMeasured",
  // A change on disk only asks for the listing again.
  "folderChanged",
]);

const NOTHING = Object.freeze([]);

/**
 * What the user tried, for the status line's failure text.
 * @typedef {{ action: "home" | "folder" | "file", path?: string }} Attempt
 */

/**
 * The search whose matches the list shows: its name, its text, the folder it
 * walks, the matches so far and how many there are (the search's updates grow
 * one array in place), whether the list still follows it (it may be walking:
 * leaving it stops it), whether its last event came (its list is complete)
 * and whether it walks hidden folders too.
 * `folderBytes`: the folder's real path in base64, when its text cannot spell it.
 * @typedef {{ id: string, q: string, folder: string, folderBytes?: string, matches: FileData[],
 *   count: number, running: boolean, ended: boolean, hidden: boolean,
 *   sorting?: { list: FileData[], order: import("../lib/sortEntries.js").Order } | null,
 *   sorted?: { list: FileData[], order: import("../lib/sortEntries.js").Order,
 *     entries: FileData[] } | null }} SearchState
 * `sorting` is the sort of a long list of matches under way, `sorted` its result.
 */

/**
 * The latest listing asked for and still unanswered, with what its answer does:
 *   "visit"   a navigation recorded as a new visit in the history
 *   "step"    a navigation through the history to position `historyIndex`
 *   "reread"  the shown folder read again in place
 *   "return"  search matches left for the folder searched, read again
 *   "rescue"  the nearest folder above `gone`, the shown folder that no longer exists
 * @typedef {object} ListingRequest
 * @property {number} token
 * @property {"visit" | "step" | "reread" | "return"} kind
 * @property {Attempt} attempt
 * @property {string | null} path the folder asked for; null for the home folder
 * @property {number | null} historyIndex for "step", the history position it moves to
 * @property {number} steps for "step", how far it moves
 * @property {boolean} moveFocus for "return", whether the focus goes onto the first row
 * @property {string} [gone] for "rescue", the folder that no longer exists
 */

/**
 * The explorer's state.
 * @typedef {object} ExplorerState
 * @property {{ files: FileData[], path: string, bytes?: string, compact?: object }} listing the
 *   folder listed last, with its real path in base64 when that is not UTF-8 and, for a large
 *   listing, its records' compact form (`files` is then expanded when first read)
 * @property {SearchState | null} search the search whose matches are shown, null while a folder is
 * @property {boolean} showDotFiles
 * @property {import("../lib/sortEntries.js").Order} order the order lists are shown in
 * @property {Map<string, { entries: number, dot_files: number } | null>} counts what the
 *   folders of rows shown hold, by path; null where it could not be counted
 * @property {Set<string>} countsAsked the folders whose count was asked for since the
 *   listing shown arrived
 * @property {{ path: string, free: number | null } | null} space the free space of the
 *   listed folder's file system, null in `free` when it could not be read
 * @property {{ folders: number, files: number, hidden: number }} summary what the listed
 *   folder holds: its folders and other entries shown, and the dot files hidden
 * @property {{ index: number, path: string | null, ticket: number }} focus the row with the
 *   focus ring; a new ticket asks the view to move the focus onto it
 * @property {number} navigation changes whenever another list is shown from its top
 * @property {{ index: number, top: number | null } | null} placement where the list puts its
 *   focused row when results come back from the history: row `index` at `top` pixels from
 *   the viewport's top (null: anywhere in view)
 * @property {number} searchTicket changes whenever the caret must go into the search field
 * @property {string | null} failure the failure the status line shows
 * @property {number} failureTicket names the failure shown, so an older timer cannot clear it
 * @property {{ entry: FileData, x: number, y: number } | null} rowMenu
 * @property {import("../lib/history.js").History} history
 * @property {string} searchPrefix with a count, names this page's searches
 * @property {number} searches how many searches this page has named
 * @property {number} latest the token of the latest listing asked for
 * @property {ListingRequest | null} request the latest listing asked for, until answered
 * @property {{ text: string, at: number }} typed the type-ahead text and when it was typed
 * @property {FileData[]} entries the rows of the list, in the order shown: only the first ones
 *   while `firstScreen` is not null
 * @property {{ rows: number, steps: Generator } | null} firstScreen while a large listing
 *   shows its first rows only: how many rows the whole list has, and the work that makes it,
 *   in steps; the edge asks for each step (the action "orderFinished") once those rows are
 *   drawn, then as a task of its own, so that the page draws and takes input between them
 * @property {FileData[]} [visible] the listing's rows shown, in the directory's order
 * @property {import("../lib/dotFiles.js").DotFilesHidden<FileData> | null} dotless the
 *   matches without dot files, carried from one update of a search to the next
 * The file operations' part (the selection, the name field, jobs, undo) is described in
 * `fileOperations.js` (`FileState`).
 */

/**
 * One effect for the edge to carry out:
 *   { kind: "listing", token, cmd, args }  ask for a listing; its answer comes back as "answer"
 *   { kind: "send", cmd, args }            send a command whose refusal is only logged
 *   { kind: "openFile", path, link? }      open a file (or a link to nothing: link); its answer
 *                                          is logged, a failure comes back as "failed"
 *   { kind: "search", searchId }           make sure the page listens for search events;
 *                                          then "subscribed" comes back
 *   { kind: "startSearch", cmd, args }     send a search; only its failure comes back, as
 *                                          "searchFailed"
 *   { kind: "log", value }                 write `value` to the console
 *   { kind: "timer", ms, action }          dispatch `action` after `ms` milliseconds
 *   { kind: "store", key, value }          remember `value` across runs
 *   { kind: "copy", text }                 put `text` on the clipboard
 *   { kind: "timeDraw", name }             mark the arrival of a big update
 *   { kind: "afterFrame", action }         dispatch `action` once the next frame is drawn
 *   { kind: "task", action }               dispatch `action` as a task of its own
 *   { kind: "sortMatches", searchId, list, order } sort the long `list` of a search's matches
 *                                          a slice at a time, in place of any sort under
 *                                          way; comes back as "matchesSorted"
 *   { kind: "stopSorting" }                drop the sort under way
 *   { kind: "count", paths }               count the entries of folders `paths`; comes back
 *                                          as "counted"
 *   { kind: "space", path }                read the free space of `path`'s file system;
 *                                          comes back as "spaceKnown"
 *   { kind: "measureRow", index, searchId } measure how far row `index` of the list still
 *                                          drawn is from the viewport's top; comes back
 *                                          as "rowMeasured"
 *   { kind: "call", cmd, args, reply }     send a command; its answer comes back as `reply`
 *                                          with `ok` and `value`
 *   { kind: "job", cmd, args, jobId, redo } start a copy or move job once the page listens
 *                                          for job events; its end comes back as "jobEnded"
 * @typedef {{ kind: string } & Record<string, any>} Effect
 */

const NO_SUMMARY = Object.freeze({ folders: 0, files: 0, hidden: 0 });

/**
 * Returns the state at start, lists shown in `order`; searches are named
 * `searchPrefix` and a count.
 * @param {import("../lib/sortEntries.js").Order} [order]
 * @param {string} [searchPrefix]
 * @returns {ExplorerState}
 */
export function initialState(order = FIRST_ORDER, searchPrefix = "search") {
  return {
    listing: { files: NOTHING, path: "" },
    search: null,
    showDotFiles: false,
    order,
    counts: new Map(),
    countsAsked: new Set(),
    space: null,
    summary: NO_SUMMARY,
    focus: { index: 0, path: null, ticket: 0 },
    navigation: 0,
    placement: null,
    searchTicket: 0,
    failure: null,
    failureTicket: 0,
    rowMenu: null,
    propertiesAsked: null,
    history: EMPTY_HISTORY,
    searchPrefix,
    searches: 0,
    latest: 0,
    request: null,
    typed: { text: "", at: -Infinity },
    entries: NOTHING,
    firstScreen: null,
    dotless: null,
    ...initialFileState(),
  };
}

/**
 * Returns the row the focus ring is on: the focused entry where it still is, or
 * the same position in a list that changed under it.
 * @param {FileData[]} entries
 * @param {{ index: number, path: string | null }} focus
 * @returns {number}
 */
export function ringIndex(entries, focus) {
  if (entries.length === 0) return 0;
  const atIndex = entries[focus.index];
  if (focus.path === null || atIndex?.full_path === focus.path) {
    return Math.min(focus.index, entries.length - 1);
  }
  const found = entries.findIndex((entry) => entry.full_path === focus.path);
  return found >= 0 ? found : Math.min(focus.index, entries.length - 1);
}

/**
 * Returns what the status line says: the failure while one is shown, otherwise
 * the progress or outcome of the search whose matches are shown, otherwise the
 * summary of the folder shown, once it has been listed.
 * @param {ExplorerState} state
 * @returns {{ text: string, failure: boolean }}
 */
export function statusLine(state) {
  if (state.failure !== null) return { text: state.failure, failure: true };
  const files = fileStatus(state);
  if (files !== null) return files;
  const { search } = state;
  if (search === null) {
    if (state.listing.path === "") return { text: "", failure: false };
    if (showingTrash(state)) return { text: trashStatusText(state), failure: false };
    const { space } = state;
    const known = space !== null && space.path === state.listing.path && space.free !== null;
    const free = known ? fileSizeText(space.free) : null;
    return { text: folderSummaryText({ ...state.summary, free }), failure: false };
  }
  const text = searchStatusText({
    folder: search.folder,
    count: search.count,
    running: search.running,
    sorting: Boolean(search.sorting),
    hidden: search.hidden,
  });
  return { text, failure: false };
}

/**
 * Returns where the toolbar's buttons can go: back, forward, and up to the
 * folder holding the one shown (not from "/", nor before the first listing).
 * @param {ExplorerState} state
 * @returns {{ back: boolean, forward: boolean, up: boolean }}
 */
export function ways(state) {
  const from = pendingNavigation(state)?.historyIndex ?? state.history.index;
  const { paths } = state.history;
  const { path, bytes } = state.listing;
  return {
    back: from > 0,
    forward: from >= 0 && from < paths.length - 1,
    up: path !== "" && path !== TRASH_PLACE && parentArgs(path, bytes) !== null,
  };
}

/**
 * Returns what a folder row's Size column counts: the entries the folder holds
 * (without its dot files while they are hidden), null where they could not be
 * counted, undefined while not counted yet.
 * @param {ExplorerState["counts"]} counts
 * @param {string} path
 * @param {boolean} showDotFiles
 * @returns {number | null | undefined}
 */
export function itemCount(counts, path, showDotFiles) {
  const count = counts.get(path);
  if (count === undefined || count === null) return count;
  return showDotFiles ? count.entries : count.entries - count.dot_files;
}

/**
 * Returns whether a navigation is on its way: keys pressed meanwhile go on from
 * where it leads.
 * @param {ExplorerState} state
 * @returns {ListingRequest | null}
 */
function pendingNavigation(state) {
  const { request } = state;
  return request !== null && (request.kind === "visit" || request.kind === "step") ? request : null;
}

// Asks the view to show the Properties of `path` (none: nothing to show).
function askProperties(state, path) {
  if (!path) return state;
  return { ...state, propertiesAsked: { path, ticket: (state.propertiesAsked?.ticket ?? 0) + 1 } };
}

// Shows failure `text` for a while.
function showFailure(state, effects, text) {
  const failureTicket = state.failureTicket + 1;
  effects.push({
    kind: "timer",
    ms: FAILURE_SHOWN_MS,
    action: { type: "failureExpired", ticket: failureTicket },
  });
  return { ...state, failure: text, failureTicket };
}

// Stops following the search the list shows: none of its events change the
// list any more, and a search still walking is told to stop. Its matches stay
// until a listing takes their place.
function leaveSearch(state, effects) {
  const { search } = state;
  if (search === null || !search.running) return state;
  effects.push({ kind: "send", cmd: "stop_search", args: { searchId: search.id } });
  return { ...state, search: { ...search, running: false } };
}

// Keeps the results shown, once complete, in their place in the history with
// the focused row, so that going back to them shows them again without
// searching; the edge measures where that row is on screen ("rowMeasured").
function holdShown(state, effects) {
  const { search } = state;
  if (search === null || !search.ended || !isSearch(current(state.history))) return state;
  const index = ringIndex(state.entries, state.focus);
  const held = {
    results: search,
    focusIndex: index,
    focusPath: state.entries[index]?.full_path ?? null,
    focusTop: null,
  };
  effects.push({ kind: "measureRow", index, searchId: search.id });
  return { ...state, history: holdResults(state.history, held) };
}

// Puts the distance of the held results' focused row from the viewport's top
// into the place holding results of search `searchId`.
function rowMeasured(state, { searchId, top }) {
  const { paths, index } = state.history;
  const at = paths.findIndex((place) => isSearch(place) && place.held?.results.id === searchId);
  if (at < 0 || typeof top !== "number") return state;
  const measured = paths.map((place, each) =>
    each === at ? { ...place, held: { ...place.held, focusTop: top } } : place,
  );
  return { ...state, history: { paths: measured, index } };
}

// Asks for a listing, in place of any asked for before: the one path every
// listing goes through. `request` says what its answer does.
function requestListing(state, effects, request) {
  const token = state.latest + 1;
  const place = placeListing(request.path);
  const cmd = place?.cmd ?? (request.path === null ? "open_root" : "open_dir");
  const args =
    place?.args ?? (request.path === null ? {} : pathArgs("fullPath", request.path, request.bytes));
  effects.push({ kind: "listing", token, cmd, args });
  return {
    ...state,
    latest: token,
    request: { historyIndex: null, steps: 0, moveFocus: false, ...request, token },
  };
}

// Goes to a folder (the home folder for a null `path`), leaving any search.
function navigate(state, effects, request) {
  return requestListing(leaveSearch(holdShown(state, effects), effects), effects, request);
}

// `bytes`: the folder's real path in base64, when its text cannot spell it.
function openDir(state, effects, path, bytes = undefined) {
  return navigate(state, effects, {
    kind: "visit",
    path,
    bytes,
    attempt: { action: "folder", path },
  });
}

function goHome(state, effects) {
  return navigate(state, effects, { kind: "visit", path: null, attempt: { action: "home" } });
}

// Reads the shown folder again in place: not a navigation, so the history,
// the scroll position and the focused entry stay. While search results are
// shown, their search runs again.
function reread(state, effects) {
  const { path, bytes } = state.listing;
  if (path === "" || pendingNavigation(state) !== null) return state;
  if (state.search !== null) {
    const place = current(state.history);
    if (!isSearch(place)) return showFolderAgain(state, effects, false);
    return searchBelow(state, effects, place.query, place.folder);
  }
  return requestListing(state, effects, {
    kind: "reread",
    path,
    bytes,
    attempt: { action: "folder", path },
  });
}

// Leaves search matches for the folder searched, read again, shown from its
// top and watched: back one step in the history when that folder is the place
// before the search (which stays ahead), otherwise in the search's place; with
// `moveFocus` the focus goes onto its first row.
function showFolderAgain(state, effects, moveFocus) {
  if (state.search === null) return state;
  const left = leaveSearch(holdShown(state, effects), effects);
  const { path, bytes } = left.listing;
  if (path === "") return left;
  const back = { ...left, history: leaveForFolder(left.history) };
  return requestListing(back, effects, {
    kind: "return",
    path,
    bytes,
    attempt: { action: "folder", path },
    moveFocus,
  });
}

// Steps `steps` through the history, going on from a step not answered yet.
function goThrough(state, effects, steps) {
  const from = pendingNavigation(state)?.historyIndex ?? state.history.index;
  const target = neighbour({ paths: state.history.paths, index: from }, steps);
  if (target === null) return state;
  if (isSearch(target)) return showSearchPlace(state, effects, from + steps);
  return navigate(state, effects, {
    kind: "step",
    path: target,
    attempt: { action: "folder", path: target },
    historyIndex: from + steps,
    steps,
  });
}

// Shows the search at history position `index`: its held results with the
// focused row where it was on screen, or, when none are held, the search run
// again.
function showSearchPlace(state, effects, index) {
  const held = holdShown(state, effects);
  const left = leaveSearch(held, effects);
  const history = { paths: held.history.paths, index };
  const place = history.paths[index];
  const moved = { ...left, history, latest: left.latest + 1, request: null };
  if (place.held === null)
    return runSearch(moved, effects, place.query, place.folder, place.hidden);
  const { results, focusIndex, focusPath, focusTop } = place.held;
  return {
    ...moved,
    listing: { files: NOTHING, path: place.folder },
    // A sort left unfinished starts again.
    search: { ...results, sorting: null },
    navigation: moved.navigation + 1,
    placement: { index: focusIndex, top: focusTop },
    focus: { index: focusIndex, path: focusPath, ticket: moved.focus.ticket + 1 },
  };
}

function goParent(state, effects) {
  const pending = pendingNavigation(state);
  const from = pending?.path != null ? pending : state.listing;
  const parent = parentArgs(from.path, from.bytes);
  return parent === null ? state : openDir(state, effects, parent.fullPath, parent.fullPathBytes);
}

function openEntry(state, effects, entry) {
  if (!entry) return state;
  if (entry.file_type === "dir") {
    return openDir(state, effects, entry.full_path, entry.full_path_bytes);
  }
  if (entry.file_type === "file") {
    effects.push({ kind: "openFile", path: entry.full_path, bytes: entry.full_path_bytes });
    return state;
  }
  // A link to nothing: the backend's refusal names its missing target.
  if (entry.type?.kind === "link") {
    const path = entry.full_path;
    effects.push({ kind: "openFile", path, bytes: entry.full_path_bytes, link: true });
    return state;
  }
  effects.push({ kind: "log", value: "Unknown file, cannot open" });
  return showFailure(state, effects, unknownEntryText(entry.name));
}

function focusRow(state, index, moveFocus) {
  const rows = state.entries;
  const clamped = Math.max(0, Math.min(index, rows.length - 1));
  const path = rows[clamped]?.full_path ?? null;
  const { focus } = state;
  if (!moveFocus && focus.index === clamped && focus.path === path) return state;
  return {
    ...state,
    focus: { index: clamped, path, ticket: moveFocus ? focus.ticket + 1 : focus.ticket },
  };
}

function typeAhead(state, letter, at) {
  const continuing = at - state.typed.at < TYPE_AHEAD_MS;
  const text = continuing ? state.typed.text + letter : letter;
  const typed = { ...state, typed: { text, at } };
  const current = ringIndex(state.entries, state.focus);
  const names = state.entries.map((entry) => entry.name);
  const found = typeAheadIndex(names, continuing ? current : current + 1, text, foldName);
  return found >= 0 ? focusRow(typed, found, true) : typed;
}

// Acts on one key command; `page` is how many rows a page step moves.
function keyPressed(state, effects, command, at, page) {
  const current = ringIndex(state.entries, state.focus);
  switch (command) {
    case "next":
      return focusRow(state, current + 1, true);
    case "previous":
      return focusRow(state, current - 1, true);
    case "first":
      return focusRow(state, 0, true);
    case "last":
      return focusRow(state, state.entries.length - 1, true);
    case "pageDown":
      return focusRow(state, current + page, true);
    case "pageUp":
      return focusRow(state, current - page, true);
    case "open":
      return openEntry(state, effects, state.entries[current]);
    case "parent":
      return goParent(state, effects);
    case "home":
      return goHome(state, effects);
    case "back":
      return goThrough(state, effects, -1);
    case "forward":
      return goThrough(state, effects, 1);
    case "reload":
      return reread(state, effects);
    case "focusSearch":
      return { ...state, searchTicket: state.searchTicket + 1 };
    case "focusList":
      if (state.search !== null) return showFolderAgain(state, effects, true);
      return focusRow(state, current, true);
    case "leaveSearch":
      return showFolderAgain(state, effects, false);
    case "properties":
      return askProperties(state, state.entries[current]?.full_path);
    default:
      return typeof command === "object" && command !== null
        ? typeAhead(state, command.typeAhead, at)
        : state;
  }
}

// Shows a listing that arrived, in place of the folder or matches shown. The
// folders' counts are asked for again as their rows show; a folder read again
// keeps the counts it had meanwhile.
function showListing(state, effects, answer) {
  effects.push({ kind: "timeDraw", name: "listing" });
  const again = answer.current_path === state.listing.path && state.search === null;
  const listing = { path: answer.current_path, bytes: answer.current_path_bytes };
  const compact = answer[COMPACT_RECORDS];
  if (compact === undefined) {
    listing.files = answer.file_data;
  } else {
    // Expanded when first read, which the first screen of a large listing does not.
    Object.defineProperty(listing, "files", { get: () => answer.file_data, enumerable: true });
    listing.compact = compact;
  }
  return {
    ...state,
    counts: again ? state.counts : new Map(),
    countsAsked: new Set(),
    listing,
    search: null,
  };
}

// Asks for the free space of a listing's file system, unless it is a folder read again in
// place whose space is known.
function spaceAsked(state, effects, kind) {
  const { path } = state.listing;
  if (kind === "reread" && state.space?.path === path) return state;
  effects.push({ kind: "space", path });
  return state;
}

// Asks for the counts of the folders among `paths` (rows on screen, of a folder or of search
// results) not asked for yet, in batches.
function rowsShown(state, effects, paths) {
  const wanted = paths.filter((path) => !state.countsAsked.has(path));
  if (wanted.length === 0) return state;
  const countsAsked = new Set(state.countsAsked);
  for (const path of wanted) countsAsked.add(path);
  for (let at = 0; at < wanted.length; at += COUNT_BATCH) {
    effects.push({ kind: "count", paths: wanted.slice(at, at + COUNT_BATCH) });
  }
  return { ...state, countsAsked };
}

// The counts of folders `paths`, in order (null: not readable); `values` null when the
// call failed.
function counted(state, { paths, values }) {
  const counts = new Map(state.counts);
  paths.forEach((path, index) => {
    const value = Array.isArray(values) ? values[index] : null;
    const usable =
      value !== null &&
      typeof value === "object" &&
      typeof value.entries === "number" &&
      typeof value.dot_files === "number";
    counts.set(path, usable ? value : null);
  });
  return { ...state, counts };
}

// The answer to listing `token`: shown when it is the latest one asked for.
function answered(state, effects, { token, ok, value: answer }) {
  const { request } = state;
  // The Trash's own listing, or a window's first listing when it starts in the Trash.
  const trash = request?.path === TRASH_PLACE || answer?.current_path === TRASH_PLACE;
  const value = ok && trash ? trashListing(answer) : answer;
  if (request === null || request.token !== token) {
    if (!ok) effects.push({ kind: "log", value });
    return state;
  }
  const done = { ...state, request: null };
  if (!ok) {
    effects.push({ kind: "log", value });
    const failed = showFailure(done, effects, failureText(request.attempt, value));
    // Without a home folder to show, the window shows "/" under the failure.
    if (request.attempt.action === "home") {
      return requestListing(failed, effects, {
        kind: "visit",
        path: "/",
        attempt: { action: "folder", path: "/" },
      });
    }
    // The folder shown is gone: the view moves up to the nearest folder that is there.
    const gone = request.kind === "reread" || request.kind === "rescue";
    const parent = gone && folderVanished(value) ? parentArgs(request.path, request.bytes) : null;
    if (parent === null) return failed;
    return requestListing(done, effects, {
      kind: "rescue",
      path: parent.fullPath,
      bytes: parent.fullPathBytes,
      gone: request.gone ?? request.path,
      attempt: { action: "folder", path: parent.fullPath },
    });
  }
  const listed = showListing(done, effects, value);
  const shown = value.watch === undefined ? spaceAsked(listed, effects, request.kind) : listed;
  if (request.kind === "reread") return shown;
  const { focus } = state;
  if (request.kind === "return") {
    // Results from the history may have been searched below another folder than the one watched.
    effects.push({ kind: "send", cmd: "watch_dir", args: { path: value.current_path } });
    return {
      ...shown,
      navigation: state.navigation + 1,
      focus: { index: 0, path: null, ticket: focus.ticket + (request.moveFocus ? 1 : 0) },
    };
  }
  const path = value.current_path;
  const { paths, index } = state.history;
  const history =
    request.kind === "rescue"
      ? { paths: paths.map((place, each) => (each === index ? path : place)), index }
      : request.kind === "visit"
        ? visit(state.history, path)
        : state.history.paths[request.historyIndex] === request.path
          ? { paths: state.history.paths, index: request.historyIndex }
          : move(state.history, request.steps);
  // A window started at a file puts the focus on its row; one asked to start at a folder it
  // could not show says why.
  const focused = {
    ...shown,
    history,
    navigation: state.navigation + 1,
    focus: { index: 0, path: value.focus ?? null, ticket: focus.ticket + 1 },
  };
  const { start_failure: startFailure } = value;
  const asked = value.properties ? askProperties(focused, value.properties) : focused;
  const told = startFailure
    ? showFailure(
        asked,
        effects,
        failureText({ action: "folder", path: startFailure.path }, startFailure.error),
      )
    : request.kind === "rescue"
      ? showFailure(asked, effects, goneFolderText(request.gone, path))
      : asked;
  effects.push({
    kind: "send",
    cmd: "watch_dir",
    args:
      value.watch !== undefined
        ? { path: value.watch }
        : pathArgs("path", path, value.current_path_bytes),
  });
  return told;
}

// The list shows the new search's matches at once (none yet), in place of the
// folder or of an older search, which stops. The search itself is sent once
// the page listens for search events ("subscribed"). With `hidden`, hidden
// folders are walked too.
function runSearch(state, effects, q, folder, hidden) {
  const left = leaveSearch(state, effects);
  const searches = left.searches + 1;
  const searchId = `${left.searchPrefix}-${searches}`;
  effects.push({ kind: "search", searchId });
  const { listing } = left;
  return {
    ...left,
    searches,
    listing: listing.path === folder ? listing : { files: NOTHING, path: folder },
    search: {
      id: searchId,
      q,
      folder,
      // The folder's real path, known while it is the one listed.
      folderBytes: listing.path === folder ? listing.bytes : undefined,
      matches: NOTHING,
      count: 0,
      running: true,
      ended: false,
      hidden,
    },
    // An older listing still on its way would cover the matches.
    latest: left.latest + 1,
    request: null,
    navigation: left.navigation + 1,
    focus: { index: 0, path: null, ticket: left.focus.ticket },
  };
}

// A new search of `q` below `folder` is a new place in the history; it walks
// hidden folders while dot files are shown.
function searchBelow(state, effects, q, folder) {
  const held = holdShown(state, effects);
  const hidden = held.showDotFiles;
  const history = visitSearch(held.history, { query: q, folder, hidden });
  return runSearch({ ...held, history }, effects, q, folder, hidden);
}

// The page listens for search events: the search named `searchId` is sent,
// unless the list stopped following it meanwhile.
function subscribed(state, effects, { searchId }) {
  const { search } = state;
  if (search === null || search.id !== searchId || !search.running) return state;
  effects.push({
    kind: "startSearch",
    cmd: "search_files",
    args: {
      q: search.q,
      ...pathArgs("path", search.folder, search.folderBytes),
      searchId,
      matchNames: true,
      ignoreCase: true,
      includeHidden: search.hidden,
    },
  });
  return state;
}

// Search `searchId` failed, its start unreadable or its events undeliverable: the
// failure is logged and, when it is the search the list follows, shown.
function searchFailed(state, effects, { searchId, value }) {
  effects.push({ kind: "log", value });
  const { search } = state;
  const followed = search !== null && search.id === searchId && (search.running || search.ended);
  if (!followed) return state;
  return showFailure(state, effects, failureText({ action: "search", path: search.folder }, value));
}

// One "incoming-data" event: an update of a search (`done` false) or its end.
// Only the followed search's events change the list.
function searchEvent(state, effects, payload) {
  if (payload.done) effects.push({ kind: "log", value: "Done searching" });
  const { search } = state;
  if (search === null || !searchEventApplies(payload, search.running ? search.id : null)) {
    return state;
  }
  if (!payload.done) effects.push({ kind: "timeDraw", name: "search" });
  const next = withSearchEvent(search, payload);
  if (next === search) return state;
  return { ...state, search: payload.done ? { ...next, ended: true } : next };
}

// From how many matches on a finished search's list is sorted a slice at a
// time, keeping walk order until it is done, rather than between two frames.
export const SORT_IN_SLICES_FROM = 20000;

// The sort of a search's long list of matches has ended: its order is shown
// if it is still the one asked for, of the same list.
function matchesSorted(state, { searchId, list, order, entries }) {
  const { search } = state;
  const sorting = search === null ? null : search.sorting;
  if (!sorting || search.id !== searchId || sorting.list !== list || sorting.order !== order) {
    return state;
  }
  return { ...state, search: { ...search, sorting: null, sorted: { list, order, entries } } };
}

// The rows of a finished search: its matches in the order chosen, sorted at
// once when few, otherwise in walk order until the sort asked for here ends.
function sortedMatches(state, effects, list) {
  const { search, order } = state;
  if (list.length < SORT_IN_SLICES_FROM || order.column === "directory") {
    return { ...state, entries: orderEntries(list, order) };
  }
  const { sorted, sorting } = search;
  if (sorted && sorted.list === list && sorted.order === order) {
    return { ...state, entries: sorted.entries };
  }
  if (sorting && sorting.list === list && sorting.order === order) {
    return { ...state, entries: list };
  }
  effects.push({ kind: "sortMatches", searchId: search.id, list, order });
  return { ...state, entries: list, search: { ...search, sorting: { list, order } } };
}

// The rows the list shows, worked out again only when what they come from changed.
// Search matches are sorted once the search has ended; while it runs they keep walk order.
// A large listing that just arrived shows its first rows only.
function withEntries(previous, state, effects) {
  const matches = state.search === null ? null : state.search.matches;
  const count = state.search === null ? 0 : state.search.count;
  const ended = state.search !== null && state.search.ended;
  if (
    previous !== null &&
    state.listing === previous.listing &&
    matches === (previous.search === null ? null : previous.search.matches) &&
    count === (previous.search === null ? 0 : previous.search.count) &&
    ended === (previous.search !== null && previous.search.ended) &&
    state.showDotFiles === previous.showDotFiles &&
    state.order === previous.order &&
    (state.search === null || state.search.sorted === previous.search.sorted)
  ) {
    return state;
  }
  const sorting = previous === null || previous.search === null ? null : previous.search.sorting;
  if (sorting && (state.search === null || state.search.sorting !== sorting)) {
    effects.push({ kind: "stopSorting" });
  }
  if (matches === null) {
    // A listing that just arrived, or whose first rows are shown in another order.
    const fresh =
      previous === null || state.listing !== previous.listing || state.firstScreen !== null;
    if (fresh) {
      const first = firstRows(previous, state);
      if (first !== null) return first;
    }
    // The same rows when only the order changed: the name order worked out for them is kept.
    const same =
      previous !== null &&
      previous.visible !== undefined &&
      state.listing === previous.listing &&
      state.showDotFiles === previous.showDotFiles;
    const visible = same
      ? previous.visible
      : visibleEntries(state.listing.files, state.showDotFiles);
    const entries = orderEntries(visible, state.order);
    const summary = summaryOf(state.listing.files, visible);
    return { ...state, entries, visible, summary, firstScreen: null };
  }
  if (state.showDotFiles) {
    return ended ? sortedMatches(state, effects, matches) : { ...state, entries: matches };
  }
  const dotless = hideDotFiles(matches, state.dotless);
  const shown = { ...state, dotless };
  return ended
    ? sortedMatches(shown, effects, dotless.visible)
    : { ...shown, entries: dotless.visible };
}

// A large listing just arrived, or shown in another order before its whole list was made,
// shown as its first rows only, in the order of the whole list, worked out from its compact
// records; null when it is to be sorted whole now: a small one, or one whose rows the model
// follows elsewhere (a selection, a name being typed, a focused entry beyond the first rows
// of a listing that just arrived).
function firstRows(previous, state) {
  const { compact } = state.listing;
  if (compact === undefined || compact.names.length <= SORTED_WHOLE) return null;
  if (state.selection.paths.size > 0 || state.naming !== null || state.pendingFocus !== null) {
    return null;
  }
  const { indexes, rows, summary } = firstScreen(
    compact,
    state.order,
    FIRST_SCREEN_ROWS,
    state.showDotFiles,
  );
  const entries = expandSome(compact, indexes);
  const { path } = state.focus;
  // A focused entry beyond the first rows is found once the whole list is made: a listing
  // that just arrived is sorted whole now; a list put in another order keeps the ring off
  // the rows drawn (on the last of the first rows) until then.
  const beyond = path !== null && !entries.some((entry) => entry.full_path === path);
  const reordered = previous !== null && previous.listing === state.listing;
  if (beyond && !reordered) return null;
  const steps = wholeListSteps(state.listing, state.showDotFiles, state.order);
  // The view puts the focus on the focused row of a list shown afresh, which then names its
  // entry; named here already, that changes nothing more before the first frame is drawn.
  const moved = previous !== null && previous.focus.ticket !== state.focus.ticket;
  const named = path === null && moved && entries.length > 0;
  const index = Math.min(state.focus.index, entries.length - 1);
  const focus = named
    ? { ...state.focus, path: entries[index].full_path }
    : beyond
      ? { ...state.focus, index: rows }
      : state.focus;
  return { ...state, entries, visible: undefined, summary, focus, firstScreen: { rows, steps } };
}

// Works out the whole list of a listing, in steps: its records expanded and its dot files
// left out, then put in order.
function* wholeListSteps(listing, showDotFiles, order) {
  const visible = visibleEntries(listing.files, showDotFiles);
  const summary = summaryOf(listing.files, visible);
  yield;
  const entries = yield* orderInSlices(visible, order);
  return { entries, visible, summary };
}

// The whole list in place of its first rows, its remaining steps taken at once.
function wholeList(state) {
  if (state.firstScreen === null) return state;
  const { steps } = state.firstScreen;
  let step = steps.next();
  while (!step.done) step = steps.next();
  return { ...state, ...step.value, firstScreen: null };
}

// A few steps of the work that makes the whole list of `listing`, when that listing's first
// rows are still shown; the next ones are asked for as a task of their own.
function wholeListStep(state, effects, listing) {
  const { firstScreen } = state;
  if (firstScreen === null || listing !== state.listing) return state;
  for (let taken = 0; taken < WHOLE_LIST_STEPS; taken++) {
    const step = firstScreen.steps.next();
    if (step.done) return { ...state, ...step.value, firstScreen: null };
  }
  effects.push({ kind: "task", action: { type: "orderFinished", listing } });
  return state;
}

// What a listing holds: its folders and other entries shown, and how many are hidden.
function summaryOf(files, visible) {
  let folders = 0;
  for (const entry of visible) if (entry.file_type === "dir") folders++;
  return { folders, files: visible.length - folders, hidden: files.length - visible.length };
}

/**
 * One thing that happens to the explorer:
 *   { type: "goHome" }                           list the home folder (also at start)
 *   { type: "openDir", path }                    list folder `path`
 *   { type: "openPathItem", index }              list the folder of path-bar item `index`
 *   { type: "openEntry", entry }                 open a row as a click does
 *   { type: "focusRow", index }                  put the focus ring on row `index`
 *   { type: "keyPressed", command, at, page }    a key command (see keys.js) at time `at`;
 *                                                `page` rows make a page
 *   { type: "answer", token, ok, value }         the answer to listing `token`
 *   { type: "failed", attempt, value }           a command the user tried failed
 *   { type: "failureExpired", ticket }           a failure has been shown long enough
 *   { type: "folderChanged", path }              folder `path` changed on disk
 *   { type: "searchStarted", q }                 search `q` below the listed folder
 *   { type: "rowMeasured", searchId, top }       where the focused row of search `searchId`'s
 *                                                results was on screen as they were left
 *   { type: "subscribed", searchId }             the page listens for search events
 *   { type: "searchFailed", searchId, value }    search `searchId` was refused with `value`
 *   { type: "matches", payload }                 an update of a search
 *   { type: "searchEnded", payload }             the last event of a search
 *   { type: "sortBy", column }                   sort by `column`, or reverse when sorted by it
 *   { type: "rowsShown", paths }                 the folders whose rows are on screen
 *   { type: "counted", paths, values }           the counts of folders `paths`, or null
 *   { type: "spaceKnown", path, free }           the free bytes of `path`'s file system
 *   { type: "openParent" }                       list the folder holding the one shown
 *   { type: "toggleDotFiles" }
 *   { type: "toggleOrder" }                      directory order, or back to sorted by name
 *   { type: "matchesSorted", searchId, list, order, entries } a search's `list` in `order`
 *   { type: "showRowMenu", entry, x, y } { type: "closeRowMenu" } { type: "copyPath", path }
 *   { type: "propertiesAsked", path }            show the Properties of `path`
 *   { type: "showFailure", text }                a failure of another part (the sidebar, the
 *                                                desktop's applications)
 *   { type: "orderFinished", listing }           the first rows of `listing` are drawn: the
 *                                                next step of its whole list, which takes
 *                                                their place once made
 *   { type: "orderNeeded" }                      the view needs more than the first rows
 *   and the file operations' actions, described at `fileStep` in `fileOperations.js`
 * @typedef {{ type: string } & Record<string, any>} Action
 */

function step(state, effects, action) {
  switch (action.type) {
    case "goHome":
      return goHome(state, effects);
    case "openDir":
      return openDir(state, effects, action.path);
    case "openPathItem": {
      const { path, bytes } = state.listing;
      const args = breadcrumbArgs(action.index, path, bytes);
      return openDir(state, effects, args.fullPath, args.fullPathBytes);
    }
    case "openEntry":
      return openEntry(state, effects, action.entry);
    case "focusRow":
      return focusRow(state, action.index, false);
    case "keyPressed":
      return keyPressed(state, effects, action.command, action.at ?? 0, action.page ?? 1);
    case "answer":
      return answered(state, effects, action);
    case "failed":
      effects.push({ kind: "log", value: action.value });
      return showFailure(state, effects, failureText(action.attempt, action.value));
    case "failureExpired":
      return action.ticket === state.failureTicket && state.failure !== null
        ? { ...state, failure: null }
        : state;
    case "folderChanged":
      return state.search === null && action.path === state.listing.path
        ? reread(state, effects)
        : state;
    case "searchStarted":
      return searchBelow(state, effects, action.q, state.listing.path);
    case "rowMeasured":
      return rowMeasured(state, action);
    case "subscribed":
      return subscribed(state, effects, action);
    case "searchFailed":
      return searchFailed(state, effects, action);
    case "matches":
    case "searchEnded":
      return searchEvent(state, effects, action.payload);
    case "toggleDotFiles":
      return { ...state, showDotFiles: !state.showDotFiles };
    case "matchesSorted":
      return matchesSorted(state, action);
    case "toggleOrder": {
      const order = state.order.column === "directory" ? FIRST_ORDER : DIRECTORY_ORDER;
      effects.push({ kind: "store", key: ORDER_KEY, value: orderText(order) });
      return { ...state, order };
    }
    case "sortBy": {
      const order = clickedOrder(state.order, action.column);
      effects.push({ kind: "store", key: ORDER_KEY, value: orderText(order) });
      return { ...state, order };
    }
    case "rowsShown":
      return rowsShown(state, effects, action.paths);
    case "counted":
      return counted(state, action);
    case "spaceKnown":
      return { ...state, space: { path: action.path, free: action.free ?? null } };
    case "openParent":
      return goParent(state, effects);
    case "showRowMenu":
      return { ...state, rowMenu: { entry: action.entry, x: action.x, y: action.y } };
    case "closeRowMenu":
      return state.rowMenu === null ? state : { ...state, rowMenu: null };
    case "copyPath":
      effects.push({ kind: "copy", text: action.path });
      return state;
    case "propertiesAsked":
      return askProperties(state, action.path);
    case "showFailure":
      return showFailure(state, effects, action.text);
    case "orderFinished":
      return wholeListStep(state, effects, action.listing);
    default:
      return state;
  }
}

/**
 * Returns the state after `action` and the effects it asks for, in order.
 * @param {ExplorerState} state
 * @param {Action} action
 * @returns {{ state: ExplorerState, effects: Effect[] }}
 */
export function update(state, action) {
  const effects = [];
  // Anything that may look beyond the first rows of a list finds the whole list in order;
  // another order starts the first rows and the steps afresh.
  const looks = !FIRST_ROWS_DO.has(action.type) && action.type !== "sortBy";
  const whole = state.firstScreen !== null && looks ? wholeList(state) : state;
  const placed = trashStep(whole, effects, action, TRASH_HELPERS);
  const filed = placed ?? fileStep(whole, effects, action, FILE_HELPERS);
  const next = filed === undefined ? step(whole, effects, action) : filed;
  if (next === state) return { state, effects };
  const settled = settleFiles(state, withEntries(whole, next, effects));
  if (settled.firstScreen !== null && settled.firstScreen !== state.firstScreen) {
    effects.push({
      kind: "afterFrame",
      action: { type: "orderFinished", listing: settled.listing },
    });
  }
  return { state: settled, effects };
}

// The explorer's own steps that the file operations use.
const FILE_HELPERS = { reread: (state, effects) => reread(state, effects), showFailure };

// The explorer's own steps that the Trash place uses.
const TRASH_HELPERS = {
  ...FILE_HELPERS,
  openPlace: (state, effects, path) => openDir(state, effects, path),
  focusIndex: (state) => ringIndex(state.entries, state.focus),
};

/**
 * Returns the action for one "incoming-data" event's payload: "matches" for an
 * update, "searchEnded" for a search's last event.
 * @param {{ done: boolean }} payload
 * @returns {Action}
 */
export function searchEventAction(payload) {
  return { type: payload.done ? "searchEnded" : "matches", payload };
}
