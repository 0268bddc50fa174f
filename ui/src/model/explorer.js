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
// Escape, and a search the list no longer follows is stopped.
import { breadcrumbPath, parentPath } from "../lib/breadcrumbPath.js";
import { hideDotFiles, visibleEntries } from "../lib/dotFiles.js";
import { EMPTY_HISTORY, move, neighbour, visit } from "../lib/history.js";
import { typeAheadIndex } from "../lib/keys.js";
import { searchEventApplies, withSearchEvent } from "../lib/searchEvents.js";
import { foldName, orderEntries } from "../lib/sortEntries.js";
import { failureText, searchStatusText, unknownEntryText } from "../lib/statusText.js";

/** @typedef {import("../bridge/ipc.js").FileData} FileData */
/** @typedef {import("../lib/keys.js").KeyCommand} KeyCommand */

/** How long a failure stays in the status line, in milliseconds. */
export const FAILURE_SHOWN_MS = 5000;
/** Type-ahead letters typed within this many milliseconds of each other make one text. */
export const TYPE_AHEAD_MS = 1000;
/** The key under which the chosen order is stored. */
export const ORDER_KEY = "tarnwick.order";

const NOTHING = Object.freeze([]);

/**
 * What the user tried, for the status line's failure text.
 * @typedef {{ action: "home" | "folder" | "file", path?: string }} Attempt
 */

/**
 * The search whose matches the list shows: its name, its text, the folder it
 * walks, the matches so far and whether the list still follows it (it may be
 * walking: leaving it stops it).
 * @typedef {{ id: string, q: string, folder: string, matches: FileData[], running: boolean }} SearchState
 */

/**
 * The latest listing asked for and still unanswered, with what its answer does:
 *   "visit"   a navigation recorded as a new visit in the history
 *   "step"    a navigation through the history to position `historyIndex`
 *   "reread"  the shown folder read again in place
 *   "return"  search matches left for the folder searched, read again
 * @typedef {object} ListingRequest
 * @property {number} token
 * @property {"visit" | "step" | "reread" | "return"} kind
 * @property {Attempt} attempt
 * @property {string | null} path the folder asked for; null for the home folder
 * @property {number | null} historyIndex for "step", the history position it moves to
 * @property {number} steps for "step", how far it moves
 * @property {boolean} moveFocus for "return", whether the focus goes onto the first row
 */

/**
 * The explorer's state.
 * @typedef {object} ExplorerState
 * @property {{ files: FileData[], path: string }} listing the folder listed last
 * @property {SearchState | null} search the search whose matches are shown, null while a folder is
 * @property {boolean} showDotFiles
 * @property {"directory" | "name"} order
 * @property {{ index: number, path: string | null, ticket: number }} focus the row with the
 *   focus ring; a new ticket asks the view to move the focus onto it
 * @property {number} navigation changes whenever another list is shown from its top
 * @property {number} searchTicket changes whenever the caret must go into the search field
 * @property {string | null} failure the failure the status line shows
 * @property {number} failureTicket names the failure shown, so an older timer cannot clear it
 * @property {{ entry: FileData, x: number, y: number } | null} rowMenu
 * @property {import("../lib/history.js").History} history
 * @property {number} latest the token of the latest listing asked for
 * @property {ListingRequest | null} request the latest listing asked for, until answered
 * @property {{ text: string, at: number }} typed the type-ahead text and when it was typed
 * @property {FileData[]} entries the rows of the list, in the order shown
 * @property {import("../lib/dotFiles.js").DotFilesHidden<FileData> | null} dotless the
 *   matches without dot files, carried from one update of a search to the next
 */

/**
 * One effect for the edge to carry out:
 *   { kind: "listing", token, cmd, args }  ask for a listing; its answer comes back as "answer"
 *   { kind: "send", cmd, args }            send a command whose refusal is only logged
 *   { kind: "openFile", path }             open a file; its answer is logged, a failure
 *                                          comes back as "failed"
 *   { kind: "search", searchId }           make sure the page listens for search events;
 *                                          then "subscribed" comes back
 *   { kind: "startSearch", cmd, args }     send a search, whose answer nothing needs
 *   { kind: "log", value }                 write `value` to the console
 *   { kind: "timer", ms, action }          dispatch `action` after `ms` milliseconds
 *   { kind: "store", key, value }          remember `value` across runs
 *   { kind: "copy", text }                 put `text` on the clipboard
 *   { kind: "timeDraw", name }             mark the arrival of a big update
 * @typedef {{ kind: string } & Record<string, any>} Effect
 */

/**
 * Returns the state at start, listings shown in `order`.
 * @param {"directory" | "name"} [order]
 * @returns {ExplorerState}
 */
export function initialState(order = "directory") {
  return {
    listing: { files: NOTHING, path: "" },
    search: null,
    showDotFiles: false,
    order,
    focus: { index: 0, path: null, ticket: 0 },
    navigation: 0,
    searchTicket: 0,
    failure: null,
    failureTicket: 0,
    rowMenu: null,
    history: EMPTY_HISTORY,
    latest: 0,
    request: null,
    typed: { text: "", at: -Infinity },
    entries: NOTHING,
    dotless: null,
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
 * the progress or outcome of the search whose matches are shown, otherwise nothing.
 * @param {ExplorerState} state
 * @returns {{ text: string, failure: boolean }}
 */
export function statusLine(state) {
  if (state.failure !== null) return { text: state.failure, failure: true };
  const { search } = state;
  if (search === null) return { text: "", failure: false };
  const text = searchStatusText({
    folder: search.folder,
    count: search.matches.length,
    running: search.running,
  });
  return { text, failure: false };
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

// Asks for a listing, in place of any asked for before: the one path every
// listing goes through. `request` says what its answer does.
function requestListing(state, effects, request) {
  const token = state.latest + 1;
  const cmd = request.path === null ? "open_root" : "open_dir";
  const args = request.path === null ? {} : { fullPath: request.path };
  effects.push({ kind: "listing", token, cmd, args });
  return {
    ...state,
    latest: token,
    request: { historyIndex: null, steps: 0, moveFocus: false, ...request, token },
  };
}

// Goes to a folder (the home folder for a null `path`), leaving any search.
function navigate(state, effects, request) {
  return requestListing(leaveSearch(state, effects), effects, request);
}

function openDir(state, effects, path) {
  return navigate(state, effects, { kind: "visit", path, attempt: { action: "folder", path } });
}

function goHome(state, effects) {
  return navigate(state, effects, { kind: "visit", path: null, attempt: { action: "home" } });
}

// Reads the shown folder again in place: not a navigation, so the history,
// the scroll position and the focused entry stay. While search matches are
// shown, the folder searched takes their place.
function reread(state, effects) {
  const { path } = state.listing;
  if (path === "" || pendingNavigation(state) !== null) return state;
  if (state.search !== null) return showFolderAgain(state, effects, false);
  return requestListing(state, effects, {
    kind: "reread",
    path,
    attempt: { action: "folder", path },
  });
}

// Leaves search matches for the folder searched, read again and shown from its
// top, without a step in the history; with `moveFocus` the focus goes onto its
// first row.
function showFolderAgain(state, effects, moveFocus) {
  if (state.search === null) return state;
  const left = leaveSearch(state, effects);
  const { path } = left.listing;
  if (path === "") return left;
  return requestListing(left, effects, {
    kind: "return",
    path,
    attempt: { action: "folder", path },
    moveFocus,
  });
}

// Steps `steps` through the history, going on from a step not answered yet.
function goThrough(state, effects, steps) {
  const from = pendingNavigation(state)?.historyIndex ?? state.history.index;
  const target = neighbour({ paths: state.history.paths, index: from }, steps);
  if (target === null) return state;
  return navigate(state, effects, {
    kind: "step",
    path: target,
    attempt: { action: "folder", path: target },
    historyIndex: from + steps,
    steps,
  });
}

function goParent(state, effects) {
  const parent = parentPath(pendingNavigation(state)?.path ?? state.listing.path);
  return parent === null ? state : openDir(state, effects, parent);
}

function openEntry(state, effects, entry) {
  if (!entry) return state;
  if (entry.file_type === "dir") return openDir(state, effects, entry.full_path);
  if (entry.file_type === "file") {
    effects.push({ kind: "openFile", path: entry.full_path });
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
    default:
      return typeof command === "object" && command !== null
        ? typeAhead(state, command.typeAhead, at)
        : state;
  }
}

// Shows a listing that arrived, in place of the folder or matches shown.
function showListing(state, effects, answer) {
  effects.push({ kind: "timeDraw", name: "listing" });
  return {
    ...state,
    listing: { files: answer.file_data, path: answer.current_path },
    search: null,
  };
}

// The answer to listing `token`: shown when it is the latest one asked for.
function answered(state, effects, { token, ok, value }) {
  const { request } = state;
  if (request === null || request.token !== token) {
    if (!ok) effects.push({ kind: "log", value });
    return state;
  }
  const done = { ...state, request: null };
  if (!ok) {
    effects.push({ kind: "log", value });
    return showFailure(done, effects, failureText(request.attempt, value));
  }
  const shown = showListing(done, effects, value);
  if (request.kind === "reread") return shown;
  const { focus } = state;
  if (request.kind === "return") {
    return {
      ...shown,
      navigation: state.navigation + 1,
      focus: { index: 0, path: null, ticket: focus.ticket + (request.moveFocus ? 1 : 0) },
    };
  }
  const path = value.current_path;
  const history =
    request.kind === "visit"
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
  const told = startFailure
    ? showFailure(
        focused,
        effects,
        failureText({ action: "folder", path: startFailure.path }, startFailure.error),
      )
    : focused;
  effects.push({ kind: "send", cmd: "watch_dir", args: { path } });
  return told;
}

// The list shows the new search's matches at once (none yet), in place of the
// folder or of an older search, which stops. The search itself is sent once
// the page listens for search events ("subscribed").
function searchStarted(state, effects, { q, searchId }) {
  const left = leaveSearch(state, effects);
  const folder = left.listing.path;
  effects.push({ kind: "search", searchId });
  return {
    ...left,
    search: { id: searchId, q, folder, matches: NOTHING, running: true },
    // An older listing still on its way would cover the matches.
    latest: left.latest + 1,
    request: null,
    navigation: left.navigation + 1,
    focus: { index: 0, path: null, ticket: left.focus.ticket },
  };
}

// The page listens for search events: the search named `searchId` is sent,
// unless the list stopped following it meanwhile.
function subscribed(state, effects, { searchId }) {
  const { search } = state;
  if (search === null || search.id !== searchId || !search.running) return state;
  effects.push({
    kind: "startSearch",
    cmd: "search_files",
    args: { q: search.q, path: search.folder, searchId },
  });
  return state;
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
  return next === search ? state : { ...state, search: next };
}

// The rows the list shows, worked out again only when what they come from changed.
function withEntries(previous, state) {
  const matches = state.search === null ? null : state.search.matches;
  if (
    previous !== null &&
    state.listing === previous.listing &&
    matches === (previous.search === null ? null : previous.search.matches) &&
    state.showDotFiles === previous.showDotFiles &&
    state.order === previous.order
  ) {
    return state;
  }
  if (matches === null) {
    const entries = orderEntries(
      visibleEntries(state.listing.files, state.showDotFiles),
      state.order,
    );
    return { ...state, entries };
  }
  if (state.showDotFiles) return { ...state, entries: matches };
  const dotless = hideDotFiles(matches, state.dotless);
  return { ...state, entries: dotless.visible, dotless };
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
 *   { type: "searchStarted", q, searchId }       search `q` below the listed folder
 *   { type: "subscribed", searchId }             the page listens for search events
 *   { type: "matches", payload }                 an update of a search
 *   { type: "searchEnded", payload }             the last event of a search
 *   { type: "toggleDotFiles" } { type: "toggleOrder" }
 *   { type: "showRowMenu", entry, x, y } { type: "closeRowMenu" } { type: "copyPath", path }
 * @typedef {{ type: string } & Record<string, any>} Action
 */

function step(state, effects, action) {
  switch (action.type) {
    case "goHome":
      return goHome(state, effects);
    case "openDir":
      return openDir(state, effects, action.path);
    case "openPathItem": {
      const { path } = state.listing;
      return openDir(
        state,
        effects,
        breadcrumbPath(action.index, path === "" ? [""] : path.split("/")),
      );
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
      return searchStarted(state, effects, action);
    case "subscribed":
      return subscribed(state, effects, action);
    case "matches":
    case "searchEnded":
      return searchEvent(state, effects, action.payload);
    case "toggleDotFiles":
      return { ...state, showDotFiles: !state.showDotFiles };
    case "toggleOrder": {
      const order = state.order === "name" ? "directory" : "name";
      effects.push({ kind: "store", key: ORDER_KEY, value: order });
      return { ...state, order };
    }
    case "showRowMenu":
      return { ...state, rowMenu: { entry: action.entry, x: action.x, y: action.y } };
    case "closeRowMenu":
      return state.rowMenu === null ? state : { ...state, rowMenu: null };
    case "copyPath":
      effects.push({ kind: "copy", text: action.path });
      return state;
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
  const next = step(state, effects, action);
  return { state: next === state ? state : withEntries(state, next), effects };
}

/**
 * Returns the action for one "incoming-data" event's payload: "matches" for an
 * update, "searchEnded" for a search's last event.
 * @param {{ done: boolean }} payload
 * @returns {Action}
 */
export function searchEventAction(payload) {
  return { type: payload.done ? "searchEnded" : "matches", payload };
}
