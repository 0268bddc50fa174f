import { useExplorer } from "../hooks/useExplorer.js";
import { BreadcrumbBar } from "./BreadcrumbBar.jsx";
import { EntryList } from "./EntryList.jsx";
import { SearchBox } from "./SearchBox.jsx";

/** The page's one view: search box, dot-file toggle, entry list and path bar. */
export function ExplorerView() {
  const { entries, currentPath, showDotFiles, goHome, openDir, openFile, search, toggleDotFiles } =
    useExplorer();
  return (
    <main>
      <SearchBox search={search} />
      <button onClick={toggleDotFiles}>{`${showDotFiles ? "hide" : "show"} dotfiles`}</button>
      <EntryList entries={entries} goHome={goHome} openDir={openDir} openFile={openFile} />
      <BreadcrumbBar currentPath={currentPath} openDir={openDir} />
    </main>
  );
}
