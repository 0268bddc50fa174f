import { useEffect, useMemo } from "preact/hooks";
import { visibleEntries } from "../lib/dotFiles.js";
import { openRoot, useExplorer } from "../store/explorer.js";
import { BreadcrumbBar } from "./BreadcrumbBar.jsx";
import { EntryList } from "./EntryList.jsx";
import { SearchBox } from "./SearchBox.jsx";

/** The page's one view: search box, dot-file toggle, entry list and path bar. */
export function ExplorerView() {
  const { files, currentPath, showDotFiles, setFiles, setCurrentPath, toggleDotFiles } =
    useExplorer();
  const entries = useMemo(() => visibleEntries(files, showDotFiles), [files, showDotFiles]);
  const goHome = () => openRoot(setFiles, setCurrentPath);

  useEffect(goHome, []);

  return (
    <main>
      <SearchBox path={currentPath} setFiles={setFiles} />
      <button onClick={toggleDotFiles}>{`${showDotFiles ? "hide" : "show"} dotfiles`}</button>
      <EntryList
        entries={entries}
        onHome={goHome}
        setFiles={setFiles}
        setCurrentPath={setCurrentPath}
      />
      <BreadcrumbBar
        currentPath={currentPath}
        setFiles={setFiles}
        setCurrentPath={setCurrentPath}
      />
    </main>
  );
}
