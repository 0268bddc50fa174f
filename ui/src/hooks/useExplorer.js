// The explorer's state and every backend call the page makes. Components get
// the state and a set of intents. Every navigation carries a token and only
// the answer to the latest one is shown; failures go to the console and, in
// plain words, to the status line for a few seconds. A search is a mode: the
// list shows the newest search's matches until the user goes to a folder or
// presses Escape, and a search the list no longer follows is stopped.
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { invoke, listen } from "../bridge/ipc.js";
import { breadcrumbPath, parentPath } from "../lib/breadcrumbPath.js";
import { hideDotFiles, visibleEntries } from "../lib/dotFiles.js";
import { timeDraw } from "../lib/drawTiming.js";
import { EMPTY_HISTORY, move, neighbour, visit } from "../lib/history.js";
import { keyCommand, typeAheadIndex } from "../lib/keys.js";
import { searchEventApplies, withSearchEvent } from "../lib/searchEvents.js";
import { foldName, orderEntries } from "../lib/sortEntries.js";
import { failureText, searchStatusText, unknownEntryText } from "../lib/statusText.js";

/** @typedef {import("../bridge/ipc.js").FileData} FileData */
/** @typedef {import("../bridge/ipc.js").OpenDirReturn} OpenDirReturn */
/** @typedef {import("../bridge/ipc.js").DeliveredEvent} DeliveredEvent */

/**
 * What `useExplorer` hands the view: the state to draw and the intents to act on.
 * @typedef {object} Explorer
 * @property {FileData[]} entries the rows of the list, in the order shown
 * @property {string[]} currentPath the listed directory's path split at every "/"
 * @property {boolean} showingMatches whether the list shows search matches
 * @property {string | null} searchStart the folder the shown matches were searched
 *   below, as the search was given it; null while a folder is shown
 * @property {boolean} showDotFiles whether dot files are shown
 * @property {"directory" | "name"} order the order listings are shown in
 * @property {number} focusIndex the row with the focus ring
 * @property {number} focusTicket changes whenever the focus must move onto that row
 * @property {number} navigation changes whenever another folder is shown from its top
 * @property {number} searchTicket changes whenever the caret must go into the search field
 * @property {RowMenuState | null} rowMenu the row menu that is open, if any
 * @property {{ text: string, failure: boolean }} status what the status line says: a
 *   failure while one is shown, otherwise the progress or outcome of the search whose
 *   matches are shown, otherwise nothing
 * @property {() => void} goHome lists the home directory and shows it
 * @property {(index: number) => void} openPathItem opens the folder of path-bar item `index`
 * @property {(entry: FileData) => void} openEntry opens a row as a click does
 * @property {(index: number) => void} focusRow moves the focus ring to row `index`
 * @property {(path: string) => void} copyPath puts `path` on the desktop's clipboard
 * @property {(entry: FileData, x: number, y: number) => void} showRowMenu opens the menu of
 *   `entry`'s row at point (`x`, `y`) of the window
 * @property {() => void} closeRowMenu closes the row menu
 * @property {(q: string) => void} search streams the matches of `q` below the listed directory,
 *   in place of the matches of any search before it, which stops
 * @property {() => void} toggleDotFiles shows dot files when hidden and hides them when shown
 * @property {() => void} toggleOrder switches between directory order and name order
 */

/**
 * An open row menu: the row's entry and the point of the window it opened at.
 * @typedef {{ entry: FileData, x: number, y: number }} RowMenuState
 */

/**
 * The search whose matches the list shows: its name, the folder it walks, the
 * matches so far and whether it still runs.
 * @typedef {{ id: string, folder: string, matches: FileData[], running: boolean }} SearchState
 */

const NOTHING = [];
// How long a failure stays in the status line.
const FAILURE_SHOWN_MS = 5000;
// Type-ahead letters typed within this time of each other make one text.
const TYPE_AHEAD_MS = 1000;
// The row pitch a page step assumes (one line of text and the gap below it).
const NOMINAL_PITCH = 28;
const ORDER_KEY = "tarnwick.order";
const BACK_BUTTON = 3;
const FORWARD_BUTTON = 4;

function readOrder() {
  try {
    return window.localStorage.getItem(ORDER_KEY) === "name" ? "name" : "directory";
  } catch {
    return "directory";
  }
}

function storeOrder(order) {
  try {
    window.localStorage.setItem(ORDER_KEY, order);
  } catch {
    // Without storage the choice lasts as long as the page.
  }
}

/** Puts `path` on the clipboard; to be called within a click or key press. */
function copyPath(path) {
  try {
    navigator.clipboard.writeText(path).catch((failure) => console.log(failure));
  } catch (failure) {
    console.log(failure);
  }
}

// Names this page's searches: a random prefix drawn once per page and a count,
// so that no two searches of this page, or of a page loaded before it, share one.
const SEARCH_PREFIX = Array.from(window.crypto.getRandomValues(new Uint32Array(2)), (word) =>
  word.toString(36),
).join("");
let searchCount = 0;
function newSearchId() {
  searchCount += 1;
  return `${SEARCH_PREFIX}-${searchCount}`;
}

function typedIntoField(target) {
  return (
    target instanceof HTMLElement &&
    (target.isContentEditable || target.tagName === "INPUT" || target.tagName === "TEXTAREA")
  );
}

// The row the ring is on: the focused entry where it still is, or the same
// position in a list that changed under it.
function ringIndex(entries, focus) {
  if (entries.length === 0) return 0;
  const atIndex = entries[focus.index];
  if (focus.path === null || atIndex?.full_path === focus.path) {
    return Math.min(focus.index, entries.length - 1);
  }
  const found = entries.findIndex((entry) => entry.full_path === focus.path);
  return found >= 0 ? found : Math.min(focus.index, entries.length - 1);
}

// What the status line needs of a search.
function statusOf(search) {
  return { folder: search.folder, count: search.matches.length, running: search.running };
}

/**
 * Owns the explorer's view state, lists the home directory once on mount,
 * follows the keyboard, the mouse's back and forward buttons and the shown
 * folder's changes on disk, and returns the state with the intents that
 * change it.
 * @returns {Explorer}
 */
export function useExplorer() {
  const [listing, setListing] = useState({ files: NOTHING, path: "" });
  /** @type {[SearchState | null, (next: any) => void]} */
  const [searching, setSearching] = useState(null);
  const [showDotFiles, setShowDotFiles] = useState(false);
  const [order, setOrder] = useState(readOrder);
  const [focus, setFocus] = useState({ index: 0, path: null, ticket: 0 });
  const [navigation, setNavigation] = useState(0);
  const [searchTicket, setSearchTicket] = useState(0);
  const [failure, setFailure] = useState(null);
  const [rowMenu, setRowMenu] = useState(null);

  const history = useRef(EMPTY_HISTORY);
  const latest = useRef(0); // the token of the latest listing asked for
  // The navigation still unanswered, if any: where it leads and, for a step through the
  // history, the position it moves to; keys pressed meanwhile go on from there.
  const pending = useRef(null);
  const failureTimer = useRef(0);
  const typed = useRef({ text: "", at: 0 });
  // The name of the search whose events the list takes, if any, and whether that search
  // may still be walking (so that leaving it stops it).
  const followed = useRef({ id: null, walking: false });

  // The matches without dot files, carried from one update of a search to the next.
  const hiddenDots = useRef(null);
  const entries = useMemo(() => {
    if (searching === null) return orderEntries(visibleEntries(listing.files, showDotFiles), order);
    if (showDotFiles) return searching.matches;
    hiddenDots.current = hideDotFiles(searching.matches, hiddenDots.current);
    return hiddenDots.current.visible;
  }, [listing, searching, showDotFiles, order]);
  const focusIndex = ringIndex(entries, focus);

  // The handlers below are made once; they read the latest state from here.
  const now = useRef(null);
  now.current = { listing, searching, entries, focusIndex };

  const intents = useMemo(() => {
    const showFailure = (text) => {
      window.clearTimeout(failureTimer.current);
      setFailure(text);
      failureTimer.current = window.setTimeout(() => setFailure(null), FAILURE_SHOWN_MS);
    };
    const logAndShow = (attempt) => (answer) => {
      console.log(answer);
      showFailure(failureText(attempt, answer));
    };

    /** @param {OpenDirReturn} answer */
    const showListing = (answer) => {
      timeDraw("listing");
      setListing({ files: answer.file_data, path: answer.current_path });
      setSearching(null);
    };

    // Stops following the search the list shows: none of its events change the
    // list any more, and a search still walking is told to stop. Its matches
    // stay until a listing takes their place.
    const leaveSearch = () => {
      const { id, walking } = followed.current;
      if (id === null) return;
      followed.current = { id: null, walking: false };
      if (walking) invoke("stop_search", { searchId: id }).catch((refusal) => console.log(refusal));
      setSearching((old) => (old && old.running ? { ...old, running: false } : old));
    };

    // Lists a folder as a navigation: shown from its top with the focus on its
    // first row, recorded in the history by `record`, and watched.
    const navigate = (attempt, command, args, record, historyIndex = null) => {
      leaveSearch();
      const token = ++latest.current;
      pending.current = { path: args.fullPath ?? null, historyIndex };
      invoke(command, args).then(
        (answer) => {
          if (token !== latest.current) return;
          pending.current = null;
          history.current = record(history.current, answer.current_path);
          showListing(answer);
          setNavigation((count) => count + 1);
          // A window started at a file puts the focus on its row.
          const focusPath = answer.focus ?? null;
          setFocus((old) => ({ index: 0, path: focusPath, ticket: old.ticket + 1 }));
          // A window asked to start at a folder it could not show says why.
          if (answer.start_failure) {
            const { path, error } = answer.start_failure;
            showFailure(failureText({ action: "folder", path }, error));
          }
          invoke("watch_dir", { path: answer.current_path }).catch((refusal) =>
            console.log(refusal),
          );
        },
        (answer) => {
          if (token !== latest.current) {
            console.log(answer);
            return;
          }
          pending.current = null;
          logAndShow(attempt)(answer);
        },
      );
    };

    const openDir = (fullPath) =>
      navigate({ action: "folder", path: fullPath }, "open_dir", { fullPath }, visit);

    // Reads the shown folder again in place: not a navigation, so the
    // history, the scroll position and the focused entry stay. While search
    // matches are shown, the folder searched takes their place.
    const reread = () => {
      const { path } = now.current.listing;
      if (path === "" || pending.current !== null) return;
      if (now.current.searching !== null) return showFolderAgain();
      const token = ++latest.current;
      invoke("open_dir", { fullPath: path }).then(
        (answer) => {
          if (token === latest.current) showListing(answer);
        },
        (answer) => {
          if (token === latest.current) logAndShow({ action: "folder", path })(answer);
          else console.log(answer);
        },
      );
    };

    // Leaves search matches for the folder searched, read again and shown from
    // its top, without a step in the history; with `moveFocus` the focus goes
    // onto its first row.
    const showFolderAgain = (moveFocus = false) => {
      if (now.current.searching === null) return;
      const { path } = now.current.listing;
      leaveSearch();
      if (path === "") return;
      const token = ++latest.current;
      pending.current = null;
      invoke("open_dir", { fullPath: path }).then(
        (answer) => {
          if (token !== latest.current) return;
          showListing(answer);
          setNavigation((count) => count + 1);
          setFocus((old) => ({ index: 0, path: null, ticket: old.ticket + (moveFocus ? 1 : 0) }));
        },
        (answer) => {
          if (token === latest.current) logAndShow({ action: "folder", path })(answer);
          else console.log(answer);
        },
      );
    };

    const goThrough = (steps) => {
      const from = pending.current?.historyIndex ?? history.current.index;
      const base = { paths: history.current.paths, index: from };
      const target = neighbour(base, steps);
      if (target === null) return;
      const index = from + steps;
      navigate(
        { action: "folder", path: target },
        "open_dir",
        { fullPath: target },
        (old) => (old.paths[index] === target ? { paths: old.paths, index } : move(old, steps)),
        index,
      );
    };

    const goParent = () => {
      const parent = parentPath(pending.current?.path ?? now.current.listing.path);
      if (parent !== null) openDir(parent);
    };

    const openFile = (path) => {
      invoke("open_file", { path }).then(
        (answer) => console.log(answer),
        logAndShow({ action: "file", path }),
      );
    };

    const openEntry = (entry) => {
      if (!entry) return;
      if (entry.file_type === "dir") openDir(entry.full_path);
      else if (entry.file_type === "file") openFile(entry.full_path);
      else {
        console.log("Unknown file, cannot open");
        showFailure(unknownEntryText(entry.name));
      }
    };

    const focusRow = (index, moveFocus = false) => {
      const { entries: rows } = now.current;
      const clamped = Math.max(0, Math.min(index, rows.length - 1));
      const path = rows[clamped]?.full_path ?? null;
      setFocus((old) =>
        !moveFocus && old.index === clamped && old.path === path
          ? old
          : { index: clamped, path, ticket: moveFocus ? old.ticket + 1 : old.ticket },
      );
    };

    const typeAhead = (letter, at) => {
      const { entries: rows, focusIndex: current } = now.current;
      const continuing = at - typed.current.at < TYPE_AHEAD_MS;
      const text = continuing ? typed.current.text + letter : letter;
      typed.current = { text, at };
      const names = rows.map((entry) => entry.name);
      const found = typeAheadIndex(names, continuing ? current : current + 1, text, foldName);
      if (found >= 0) focusRow(found, true);
    };

    /** Acts on one key command. */
    const act = (command, timeStamp) => {
      const { entries: rows, focusIndex: current } = now.current;
      const page = Math.max(1, Math.floor((window.innerHeight - 120) / NOMINAL_PITCH));
      switch (command) {
        case "next":
          return focusRow(current + 1, true);
        case "previous":
          return focusRow(current - 1, true);
        case "first":
          return focusRow(0, true);
        case "last":
          return focusRow(rows.length - 1, true);
        case "pageDown":
          return focusRow(current + page, true);
        case "pageUp":
          return focusRow(current - page, true);
        case "open":
          return openEntry(rows[current]);
        case "parent":
          return goParent();
        case "back":
          return goThrough(-1);
        case "forward":
          return goThrough(1);
        case "reload":
          return reread();
        case "focusSearch":
          return setSearchTicket((count) => count + 1);
        case "focusList":
          if (now.current.searching !== null) return showFolderAgain(true);
          return focusRow(current, true);
        case "leaveSearch":
          return showFolderAgain();
        default:
          return typeAhead(command.typeAhead, timeStamp);
      }
    };

    /** @param {KeyboardEvent} event */
    const onKey = (event) => {
      if (event.defaultPrevented || event.isComposing) return;
      const target = event.target;
      // A row's menu handles its own keys.
      if (target instanceof Element && target.closest('[role="menu"]')) return;
      const command = keyCommand(event, typedIntoField(target));
      if (command === null) return;
      // Enter on another button (a toggle, a path item, "..", a menu item) acts on it.
      const onOtherButton =
        target instanceof HTMLElement && target.tagName === "BUTTON" && !target.dataset.index;
      if (command === "open" && onOtherButton) return;
      event.preventDefault();
      act(command, event.timeStamp);
    };

    /** @param {MouseEvent} event */
    const onMouseButton = (event) => {
      if (event.button !== BACK_BUTTON && event.button !== FORWARD_BUTTON) return;
      event.preventDefault();
      if (event.type === "mouseup") goThrough(event.button === BACK_BUTTON ? -1 : 1);
    };

    /** @param {DeliveredEvent} event */
    const onFolderChanged = ({ payload }) => {
      const { listing: shown, searching } = now.current;
      if (searching === null && payload.path === shown.path) reread();
    };

    /** @param {DeliveredEvent} event */
    const showMatches = ({ payload }) => {
      if (payload.done) console.log("Done searching");
      if (!searchEventApplies(payload, followed.current.id)) return;
      if (payload.done) followed.current = { ...followed.current, walking: false };
      else timeDraw("search");
      setSearching((old) =>
        old && old.id === payload.searchId ? withSearchEvent(old, payload) : old,
      );
    };

    return {
      goHome() {
        navigate({ action: "home" }, "open_root", {}, visit);
      },
      openPathItem(index) {
        const pieces = now.current.listing.path === "" ? [""] : now.current.listing.path.split("/");
        openDir(breadcrumbPath(index, pieces));
      },
      openEntry,
      focusRow,
      // The list shows the new search's matches at once (none yet), in place
      // of the folder or of an older search, which stops. The command is sent
      // only once the subscription to its events is in place, so no event of
      // the search is missed, and not at all when the list has stopped
      // following it meanwhile. Each search adds one more subscription, kept
      // for the life of the page.
      searchBelow(q, path) {
        leaveSearch();
        const searchId = newSearchId();
        followed.current = { id: searchId, walking: true };
        // An older listing still on its way would cover the matches.
        latest.current += 1;
        pending.current = null;
        setSearching({ id: searchId, folder: path, matches: NOTHING, running: true });
        setNavigation((count) => count + 1);
        setFocus((old) => ({ index: 0, path: null, ticket: old.ticket }));
        listen("incoming-data", showMatches).then(() => {
          if (followed.current.id !== searchId) return;
          // The search's own answer carries nothing the page shows.
          invoke("search_files", { q, path, searchId }).catch(() => {});
        }, console.log);
      },
      onKey,
      onMouseButton,
      onFolderChanged,
    };
  }, []);

  const { goHome, onKey, onMouseButton, onFolderChanged, searchBelow } = intents;
  const search = useCallback((q) => searchBelow(q, listing.path), [listing.path]);
  const toggleDotFiles = useCallback(() => setShowDotFiles((shown) => !shown), []);
  const showRowMenu = useCallback((entry, x, y) => setRowMenu({ entry, x, y }), []);
  const closeRowMenu = useCallback(() => setRowMenu(null), []);
  const toggleOrder = useCallback(
    () =>
      setOrder((old) => {
        const next = old === "name" ? "directory" : "name";
        storeOrder(next);
        return next;
      }),
    [],
  );

  useEffect(() => {
    goHome();
    let unlisten = null;
    let gone = false;
    listen("folder-changed", onFolderChanged).then((remove) => {
      if (gone) remove();
      else unlisten = remove;
    }, console.log);
    window.addEventListener("keydown", onKey);
    for (const type of ["mousedown", "mouseup", "auxclick"]) {
      window.addEventListener(type, onMouseButton);
    }
    return () => {
      gone = true;
      unlisten?.();
      window.removeEventListener("keydown", onKey);
      for (const type of ["mousedown", "mouseup", "auxclick"]) {
        window.removeEventListener(type, onMouseButton);
      }
      window.clearTimeout(failureTimer.current);
    };
  }, []);

  const currentPath = useMemo(
    () => (listing.path === "" ? NOTHING : listing.path.split("/")),
    [listing.path],
  );

  return {
    entries,
    currentPath,
    showingMatches: searching !== null,
    searchStart: searching === null ? null : searching.folder,
    showDotFiles,
    order,
    focusIndex,
    focusTicket: focus.ticket,
    navigation,
    searchTicket,
    rowMenu,
    status:
      failure !== null
        ? { text: failure, failure: true }
        : { text: searching === null ? "" : searchStatusText(statusOf(searching)), failure: false },
    goHome,
    openPathItem: intents.openPathItem,
    openEntry: intents.openEntry,
    focusRow: intents.focusRow,
    copyPath,
    showRowMenu,
    closeRowMenu,
    search,
    toggleDotFiles,
    toggleOrder,
  };
}
