import { useExplorer } from "../hooks/useExplorer.js";
import { BreadcrumbBar } from "./BreadcrumbBar.jsx";
import { EntryList } from "./EntryList.jsx";
import { RowMenu } from "./RowMenu.jsx";
import { SearchBox } from "./SearchBox.jsx";

/**
 * The page's one view: search box, dot-file toggle, entry list and path bar,
 * and a row's menu while one is open.
 */
export function ExplorerView() {
  const {
    entries,
    currentPath,
    showDotFiles,
    rowMenu,
    goHome,
    openDir,
    openEntry,
    copyPath,
    showRowMenu,
    closeRowMenu,
    search,
    toggleDotFiles,
  } = useExplorer();
  return (
    <main>
      <SearchBox search={search} />
      <button onClick={toggleDotFiles}>{`${showDotFiles ? "hide" : "show"} dotfiles`}</button>
      <EntryList entries={entries} goHome={goHome} openEntry={openEntry} showMenu={showRowMenu} />
      <BreadcrumbBar currentPath={currentPath} openDir={openDir} />
      {rowMenu && (
        <RowMenu menu={rowMenu} openEntry={openEntry} copyPath={copyPath} close={closeRowMenu} />
      )}
    </main>
  );
}
