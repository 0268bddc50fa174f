// The explorer's state and every backend call the page makes. Components get
// the state and a set of intents; answers are handled when they arrive, and
// failures go to the console and change nothing.
import { useCallback, useEffect, useMemo, useState } from "preact/hooks";
import { invoke, listen } from "../bridge/ipc.js";
import { visibleEntries } from "../lib/dotFiles.js";
import { timeDraw } from "../lib/drawTiming.js";
import { latestOnly } from "../lib/latestOnly.js";

/** @typedef {import("../bridge/ipc.js").FileData} FileData */
/** @typedef {import("../bridge/ipc.js").OpenDirReturn} OpenDirReturn */
/** @typedef {import("../bridge/ipc.js").DeliveredEvent} DeliveredEvent */

/**
 * What `useExplorer` hands the view: the state to draw and the intents to act on.
 * @typedef {object} Explorer
 * @property {FileData[]} entries the entries the list shows: dot files only while shown
 * @property {string[]} currentPath the listed directory's path split at every "/"
 * @property {boolean} showDotFiles whether dot files are shown
 * @property {RowMenuState | null} rowMenu the row menu that is open, if any
 * @property {() => void} goHome lists the home directory and shows it
 * @property {(fullPath: string) => void} openDir lists directory `fullPath` and shows it
 * @property {(path: string) => void} openFile has the desktop open file `path`
 * @property {(entry: FileData) => void} openEntry opens `entry` as a click on its row does
 * @property {(path: string) => void} copyPath puts `path` on the desktop's clipboard
 * @property {(entry: FileData, x: number, y: number) => void} showRowMenu opens the menu of
 *   `entry`'s row at point (`x`, `y`) of the window
 * @property {() => void} closeRowMenu closes the row menu
 * @property {(q: string) => void} search streams the matches of `q` below the listed directory
 * @property {() => void} toggleDotFiles shows dot files when hidden and hides them when shown
 */

/**
 * An open row menu: the row's entry and the point of the window it opened at.
 * @typedef {{ entry: FileData, x: number, y: number }} RowMenuState
 */

const NOTHING = [];

function logAnswer(answer) {
  console.log(answer);
}

/** Puts `path` on the clipboard; to be called within a click or key press. */
function copyPath(path) {
  try {
    navigator.clipboard.writeText(path).catch(logAnswer);
  } catch (failure) {
    logAnswer(failure);
  }
}

/** Returns the backend calls of the explorer, each showing its answers through the setters. */
function backendIntents(setFiles, setCurrentPath) {
  // Listings are answered in whatever order they finish: only the one that
  // answers the latest navigation is shown.
  const ifLatestNavigation = latestOnly();

  /** @param {OpenDirReturn} listing */
  const showListing = (listing) => {
    timeDraw("listing");
    setFiles(listing.file_data);
    setCurrentPath(listing.current_path.split("/"));
  };

  /** @param {DeliveredEvent} event */
  const showMatches = ({ payload }) => {
    if (payload.done) {
      console.log("Done searching");
      return;
    }
    timeDraw("search");
    setFiles(payload.data);
  };

  return {
    goHome() {
      invoke("open_root").then(ifLatestNavigation(showListing), logAnswer);
    },
    openDir(fullPath) {
      invoke("open_dir", { fullPath }).then(ifLatestNavigation(showListing), logAnswer);
    },
    // The answer, success or failure, only goes to the console.
    openFile(path) {
      invoke("open_file", { path }).then(logAnswer, logAnswer);
    },

    // The command is sent only once the subscription to its events is in
    // place, so no event of the search is missed. Each search adds one more
    // subscription, kept for the life of the page.
    searchBelow(q, path) {
      listen("incoming-data", showMatches).then(() => {
        // The search's own answer carries nothing the page shows.
        invoke("search_files", { q, path }).catch(() => {});
      }, logAnswer);
    },
  };
}

/**
 * Owns the explorer's view state, lists the home directory once on mount and
 * returns the state with the intents that change it.
 * @returns {Explorer}
 */
export function useExplorer() {
  const [files, setFiles] = useState(NOTHING);
  const [currentPath, setCurrentPath] = useState(NOTHING);
  const [showDotFiles, setShowDotFiles] = useState(false);
  const [rowMenu, setRowMenu] = useState(null);

  const { goHome, openDir, openFile, searchBelow } = useMemo(
    () => backendIntents(setFiles, setCurrentPath),
    [],
  );
  const openEntry = useCallback((entry) => {
    if (entry.file_type === "dir") openDir(entry.full_path);
    else if (entry.file_type === "file") openFile(entry.full_path);
    else console.log("Unknown file, cannot open");
  }, []);
  const showRowMenu = useCallback((entry, x, y) => setRowMenu({ entry, x, y }), []);
  const closeRowMenu = useCallback(() => setRowMenu(null), []);
  const search = useCallback((q) => searchBelow(q, currentPath.join("/")), [currentPath]);
  const toggleDotFiles = useCallback(() => setShowDotFiles((shown) => !shown), []);
  const entries = useMemo(() => visibleEntries(files, showDotFiles), [files, showDotFiles]);

  useEffect(goHome, []);

  return {
    entries,
    currentPath,
    showDotFiles,
    rowMenu,
    goHome,
    openDir,
    openFile,
    openEntry,
    copyPath,
    showRowMenu,
    closeRowMenu,
    search,
    toggleDotFiles,
  };
}
