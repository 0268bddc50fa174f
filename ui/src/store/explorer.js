// The explorer's state and every backend call the page makes. Answers are
// handled when they arrive; failures go to the console and change nothing.
import { useCallback, useState } from "preact/hooks";
import { invoke, listen } from "../bridge/ipc.js";
import { timeDraw } from "../lib/drawTiming.js";

const NOTHING = [];

function logAnswer(answer) {
  console.log(answer);
}

function showListing(setFiles, setCurrentPath) {
  return (listing) => {
    timeDraw("listing");
    setFiles(listing.file_data);
    setCurrentPath(listing.current_path.split("/"));
  };
}

/** Lists the home directory and shows it. */
export function openRoot(setFiles, setCurrentPath) {
  invoke("open_root").then(showListing(setFiles, setCurrentPath), logAnswer);
}

/** Lists directory `fullPath` and shows it. */
export function openDir(fullPath, setFiles, setCurrentPath) {
  invoke("open_dir", { fullPath }).then(showListing(setFiles, setCurrentPath), logAnswer);
}

/** Has the desktop open file `path`; the answer only goes to the console. */
export function openFile(path) {
  invoke("open_file", { path }).then(logAnswer, logAnswer);
}

/**
 * Starts a recursive search for `q` below `path` whose matches replace the
 * list as they stream in. The command is sent only once the subscription to
 * its events is in place, so no event of the search is missed.
 */
export function searchFiles(q, path, setFiles) {
  listen("incoming-data", ({ payload }) => {
    if (payload.done) {
      console.log("Done searching");
      return;
    }
    timeDraw("search");
    setFiles(payload.data);
  }).then(() => {
    // The search's own answer carries nothing the page shows.
    invoke("search_files", { q, path }).catch(() => {});
  }, logAnswer);
}

/** Holds the explorer's view state: the listed entries, the path pieces and the dot-file flag. */
export function useExplorer() {
  const [files, setFiles] = useState(NOTHING);
  const [currentPath, setCurrentPath] = useState(NOTHING);
  const [showDotFiles, setShowDotFiles] = useState(false);
  const toggleDotFiles = useCallback(() => setShowDotFiles((shown) => !shown), []);
  return { files, currentPath, showDotFiles, setFiles, setCurrentPath, toggleDotFiles };
}
