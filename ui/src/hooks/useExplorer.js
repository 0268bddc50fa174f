// The hook that binds the explorer's model to the page: it makes the store,
// lists the home folder once on mount, turns key presses, the mouse's back and
// forward buttons, files dropped by other programs and the shown folder's changes
// on disk into actions, and hands the components the state to draw and the
// intents to send.
import { useEffect, useMemo, useState } from "preact/hooks";
import { listen } from "../bridge/ipc.js";
import { keyCommand } from "../lib/keys.js";
import { parseOrder } from "../lib/sortEntries.js";
import { ORDER_KEY, initialState, ringIndex, statusLine, ways } from "../model/explorer.js";
import { deleteConfirmation, draggedPaths } from "../model/fileOperations.js";
import { createExplorerStore, storedValue } from "../model/explorerEffects.js";
import { showingTrash } from "../model/trashPlace.js";

/** @typedef {import("../bridge/ipc.js").FileData} FileData */
/** @typedef {import("../bridge/ipc.js").DeliveredEvent} DeliveredEvent */

/**
 * What `useExplorer` hands the view: the state to draw and the intents to act on.
 * @typedef {object} Explorer
 * @property {FileData[]} entries the rows of the list, in the order shown: the first ones
 *   only, for a moment, when a large listing arrives
 * @property {number} rowCount how many rows the list has
 * @property {() => void} needOrder puts the whole list in order now, for a view that needs
 *   more than its first rows
 * @property {string[]} currentPath the listed directory's path split at every "/"
 * @property {boolean} showingMatches whether the list shows search matches
 * @property {string | null} searchStart the folder the shown matches were searched
 *   below, as the search was given it; null while a folder is shown
 * @property {boolean} showDotFiles whether dot files are shown
 * @property {import("../lib/sortEntries.js").Order} order the order lists are shown in
 * @property {{ back: boolean, forward: boolean, up: boolean }} ways where Back, Forward and
 *   Up can go
 * @property {Map<string, { entries: number, dot_files: number } | null>} counts what the
 *   folders of the rows shown hold
 * @property {number} focusIndex the row with the focus ring
 * @property {number} focusTicket changes whenever the focus must move onto that row
 * @property {number} navigation changes whenever another folder is shown from its top
 * @property {{ index: number, top: number | null } | null} placement where the list puts
 *   its focused row when search results come back from the history: row `index` at `top`
 *   pixels from the viewport's top
 * @property {number} searchTicket changes whenever the caret must go into the search field
 * @property {{ entry: FileData, x: number, y: number } | null} rowMenu the row menu that is
 *   open, if any: the row's entry and the point of the window it opened at
 * @property {{ text: string, failure: boolean }} status what the status line says
 * @property {() => void} goHome lists the home directory and shows it
 * @property {() => void} goParent lists the folder holding the one shown
 * @property {(command: "back" | "forward" | "parent" | "home") => void} go moves as the
 *   toolbar's button of that name does
 * @property {(column: string) => void} sortBy sorts by `column`, or reverses the order when
 *   sorted by it already
 * @property {(paths: string[]) => void} showRows has the folders `paths`, whose rows are
 *   shown, counted
 * @property {(index: number) => void} openPathItem opens the folder of path-bar item `index`
 * @property {(entry: FileData) => void} openEntry opens a row as a click does
 * @property {(index: number) => void} focusRow moves the focus ring to row `index`
 * @property {(path: string) => void} copyPath puts `path` on the desktop's clipboard
 * @property {(entry: FileData, x: number, y: number) => void} showRowMenu opens the menu of
 *   `entry`'s row at point (`x`, `y`) of the window
 * @property {() => void} closeRowMenu closes the row menu
 * @property {{ path: string, ticket: number } | null} propertiesAsked the entry whose
 *   Properties were last asked for (Alt+Enter, the row menu, another program); a new ticket
 *   asks again
 * @property {string} shownFolder the path of the folder listed
 * @property {(path: string) => void} showProperties asks for the Properties of `path`
 * @property {(text: string) => void} showFailure shows failure `text` in the status line
 * @property {(q: string) => void} search streams the matches of `q` below the listed directory,
 *   in place of the matches of any search before it, which stops
 * @property {() => void} toggleDotFiles shows dot files when hidden and hides them when shown
 * @property {() => void} toggleOrder switches between directory order and name order
 * @property {ReadonlySet<string>} selection the paths of the selected rows
 * @property {object | null} naming the inline name field open, if any
 * @property {{ title: string, detail: string } | null} deleteQuestion the question before
 *   deleting for good, while it is asked
 * @property {object | null} conflict the conflict a job asks about, if any
 * @property {(index: number, toggle: boolean, range: boolean) => void} selectRow toggles row
 *   `index` (Ctrl+click) or selects up to it from the focused row (Shift+click)
 * @property {(name: string, entry: FileData | null) => void} command a file command of a
 *   row's menu, or of the list's menu without an entry
 * @property {(name: string) => void} commitName creates or renames with the name typed
 * @property {() => void} cancelName closes the name field
 * @property {(confirmed: boolean) => void} answerDelete answers the delete question
 * @property {(choice: string, applyToAll: boolean) => void} answerConflict answers the
 *   conflict asked about
 * @property {(action: { intent: string, jobId?: string }) => void} statusAction the status
 *   line's button: Undo, or Cancel of a job
 * @property {{ paths: (entry: FileData) => string[], started: (paths: string[]) => void,
 *   ended: () => void, drop: (entry: FileData, copy: boolean) => void }} drag rows dragged
 *   out of the list and dropped on its folder rows
 * @property {boolean} dragging whether rows of the list are being dragged
 * @property {boolean} showingTrash whether the list shows the Trash place
 * @property {() => void} openTrash shows the Trash place, as a new place in the history
 * @property {() => void} emptyTrash asks, then deletes every item of the trash for good
 * @property {(path: string) => void} openFolder lists folder `path` and shows it
 * @property {(text: string, failure: boolean) => void} tellStatus shows `text` in the status
 *   line for a while, as a failure or a notice
 */

// The Edit menu's items that act on the list when no text field has the focus.
const EDIT_COMMANDS = {
  undo: "undo",
  redo: "redo",
  cut: "cut",
  copy: "copy",
  paste: "paste",
  selectAll: "selectAll",
};

/** The page-global function the window's Edit menu calls; see `useExplorer`. */
export const EDIT_FUNCTION = "__TARNWICK_EDIT__";

const NOTHING = [];
// The row pitch a page step assumes (one line of text and the gap below it).
const NOMINAL_PITCH = 28;
const BACK_BUTTON = 3;
const FORWARD_BUTTON = 4;

// Names this page's searches with the model's count: a random prefix drawn once
// per page, so that no search of this page shares a name with one of a page
// loaded before it.
const SEARCH_PREFIX = Array.from(window.crypto.getRandomValues(new Uint32Array(2)), (word) =>
  word.toString(36),
).join("");

function typedIntoField(target) {
  return (
    target instanceof HTMLElement &&
    (target.isContentEditable || target.tagName === "INPUT" || target.tagName === "TEXTAREA")
  );
}

// How many rows a page step moves in a window of the current height.
function pageRows() {
  return Math.max(1, Math.floor((window.innerHeight - 120) / NOMINAL_PITCH));
}

/**
 * Owns the explorer's store for the life of the view and returns the state
 * with the intents that change it.
 * @returns {Explorer}
 */
export function useExplorer() {
  const store = useMemo(
    () => createExplorerStore(initialState(parseOrder(storedValue(ORDER_KEY)), SEARCH_PREFIX)),
    [],
  );
  const [state, setState] = useState(store.getState);

  const intents = useMemo(() => {
    const { dispatch } = store;
    return {
      goHome: () => dispatch({ type: "goHome" }),
      openTrash: () => dispatch({ type: "openTrash" }),
      emptyTrash: () => dispatch({ type: "emptyTrash" }),
      goParent: () => dispatch({ type: "openParent" }),
      go: (command) => dispatch({ type: "keyPressed", command, at: 0, page: 1 }),
      sortBy: (column) => dispatch({ type: "sortBy", column }),
      showRows: (paths) => dispatch({ type: "rowsShown", paths }),
      needOrder: () => dispatch({ type: "orderNeeded" }),
      openPathItem: (index) => dispatch({ type: "openPathItem", index }),
      openEntry: (entry) => dispatch({ type: "openEntry", entry }),
      focusRow: (index) => dispatch({ type: "focusRow", index }),
      copyPath: (path) => dispatch({ type: "copyPath", path }),
      showProperties: (path) => dispatch({ type: "propertiesAsked", path }),
      showFailure: (text) => dispatch({ type: "showFailure", text }),
      openFolder: (path) => dispatch({ type: "openDir", path }),
      tellStatus: (text, failure) =>
        dispatch(failure ? { type: "showFailure", text } : { type: "showNotice", text }),
      showRowMenu: (entry, x, y) => dispatch({ type: "showRowMenu", entry, x, y }),
      closeRowMenu: () => dispatch({ type: "closeRowMenu" }),
      search: (q) => dispatch({ type: "searchStarted", q }),
      toggleDotFiles: () => dispatch({ type: "toggleDotFiles" }),
      toggleOrder: () => dispatch({ type: "toggleOrder" }),
      selectRow: (index, toggle, range) => dispatch({ type: "selectRow", index, toggle, range }),
      command: (command, entry) => dispatch({ type: "rowCommand", command, entry }),
      commitName: (name) => dispatch({ type: "nameCommitted", name }),
      cancelName: () => dispatch({ type: "nameCancelled" }),
      answerDelete: (confirmed) => dispatch({ type: "deleteAnswered", confirmed }),
      answerConflict: (choice, applyToAll) =>
        dispatch({ type: "answerConflict", choice, applyToAll }),
      drag: {
        paths: (entry) => draggedPaths(store.getState(), entry),
        started: (paths) => dispatch({ type: "dragStarted", paths }),
        ended: () => dispatch({ type: "dragEnded" }),
        drop: (entry, copy) => dispatch({ type: "droppedOnRow", entry, copy }),
      },
      statusAction: (action) =>
        dispatch(
          action.intent === "cancelJob"
            ? { type: "cancelJob", jobId: action.jobId }
            : { type: "keyPressed", command: action.intent },
        ),
    };
  }, [store]);

  useEffect(() => {
    const { dispatch } = store;
    const stopWatching = store.subscribe(setState);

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
      if ((command === "open" || command === "toggleSelection") && onOtherButton) return;
      // A question asked holds its own keys.
      if (target instanceof Element && target.closest('[role="alertdialog"]')) return;
      event.preventDefault();
      dispatch({ type: "keyPressed", command, at: event.timeStamp, page: pageRows() });
    };

    /** @param {MouseEvent} event */
    const onMouseButton = (event) => {
      if (event.button !== BACK_BUTTON && event.button !== FORWARD_BUTTON) return;
      event.preventDefault();
      if (event.type !== "mouseup") return;
      const command = event.button === BACK_BUTTON ? "back" : "forward";
      dispatch({ type: "keyPressed", command, at: event.timeStamp, page: pageRows() });
    };

    /** @param {DeliveredEvent} event */
    const onFolderChanged = ({ payload }) =>
      dispatch({ type: "folderChanged", path: payload.path });

    // The window's Edit menu (whose keys the window takes before the page sees them) asks
    // the page first: with the focus on the list, or nowhere, its items act on rows and
    // files ("done"); in a text field, or under a question, the window edits the text
    // ("text"); Select All with the focus elsewhere selects the search field's text ("search").
    window[EDIT_FUNCTION] = (name) => {
      const command = EDIT_COMMANDS[name];
      const target = document.activeElement;
      if (!command || typedIntoField(target)) return "text";
      if (target instanceof Element && target.closest('[role="alertdialog"], [role="menu"]')) {
        return "text";
      }
      const onList = target instanceof Element && target.closest(".file-wrapper") !== null;
      if (command === "selectAll" && !onList) return "search";
      if (!onList && target !== document.body && target !== null) return "text";
      dispatch({ type: "keyPressed", command, at: performance.now(), page: pageRows() });
      return "done";
    };
    // Files dragged in from another program: the page lets them over it, the window takes
    // the drop and says where it fell; the page never drops anything itself.
    const onDragOver = (event) => {
      const types = event.dataTransfer?.types ?? [];
      if (!types.includes("Files") && !types.includes("text/uri-list")) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = "copy";
    };
    const onDrop = (event) => event.preventDefault();
    /** @param {DeliveredEvent} event */
    const onFilesDropped = ({ payload }) => {
      const under = document.elementFromPoint(payload.x, payload.y);
      const row = under instanceof Element ? under.closest(".file-wrapper [data-index]") : null;
      const index = row instanceof HTMLElement ? Number(row.dataset.index) : NaN;
      dispatch({
        type: "filesDropped",
        paths: payload.paths,
        row: Number.isInteger(index) ? index : null,
      });
    };
    dispatch({ type: "goHome" });
    const unlisten = [];
    let gone = false;
    for (const [name, handler] of [
      ["folder-changed", onFolderChanged],
      ["files-dropped", onFilesDropped],
    ]) {
      listen(name, handler).then((remove) => {
        if (gone) remove();
        else unlisten.push(remove);
      }, console.log);
    }
    window.addEventListener("dragover", onDragOver);
    window.addEventListener("drop", onDrop);
    window.addEventListener("keydown", onKey);
    for (const type of ["mousedown", "mouseup", "auxclick"]) {
      window.addEventListener(type, onMouseButton);
    }
    return () => {
      gone = true;
      delete window[EDIT_FUNCTION];
      for (const remove of unlisten) remove();
      window.removeEventListener("dragover", onDragOver);
      window.removeEventListener("drop", onDrop);
      window.removeEventListener("keydown", onKey);
      for (const type of ["mousedown", "mouseup", "auxclick"]) {
        window.removeEventListener(type, onMouseButton);
      }
      stopWatching();
      store.dispose();
    };
  }, [store]);

  const path = state.listing.path;
  const currentPath = useMemo(() => (path === "" ? NOTHING : path.split("/")), [path]);

  return {
    entries: state.entries,
    rowCount: state.firstScreen?.rows ?? state.entries.length,
    currentPath,
    showingMatches: state.search !== null,
    searchStart: state.search === null ? null : state.search.folder,
    showDotFiles: state.showDotFiles,
    order: state.order,
    orderPending: state.search !== null && (state.search.running || Boolean(state.search.sorting)),
    ways: ways(state),
    counts: state.counts,
    focusIndex: ringIndex(state.entries, state.focus),
    focusTicket: state.focus.ticket,
    navigation: state.navigation,
    placement: state.placement,
    searchTicket: state.searchTicket,
    rowMenu: state.rowMenu,
    propertiesAsked: state.propertiesAsked,
    shownFolder: state.listing.path,
    status: statusLine(state),
    selection: state.selection.paths,
    naming: state.naming,
    deleteQuestion: deleteConfirmation(state),
    conflict: state.conflicts[0] ?? null,
    dragging: state.dragging !== null,
    showingTrash: showingTrash(state),
    ...intents,
  };
}
