// The page's one view, laid out from the explorer's state and wired to its intents.
import { useExplorer } from "../hooks/useExplorer.js";
import { BreadcrumbBar } from "./BreadcrumbBar.jsx";
import { ColumnHeader } from "./ColumnHeader.jsx";
import { EntryList } from "./EntryList.jsx";
import { NavigationButtons } from "./NavigationButtons.jsx";
import { RowMenu } from "./RowMenu.jsx";
import { SearchBox } from "./SearchBox.jsx";
import { StatusLine } from "./StatusLine.jsx";
import { Toolbar } from "./Toolbar.jsx";

/**
 * The page's one view: the navigation buttons, the search box, the toggles,
 * the status line and the column headers stay at the top, the entry list
 * scrolls under them, the path bar stays at the bottom; a row's menu floats
 * over them while one is open.
 */
export function ExplorerView() {
  const explorer = useExplorer();
  return (
    <main>
      <div class="toolbar">
        <div class="toolbar-row">
          <NavigationButtons ways={explorer.ways} go={explorer.go} />
          <SearchBox search={explorer.search} focusTicket={explorer.searchTicket} />
          <Toolbar
            showDotFiles={explorer.showDotFiles}
            order={explorer.order}
            toggleDotFiles={explorer.toggleDotFiles}
            toggleOrder={explorer.toggleOrder}
          />
        </div>
        <StatusLine status={explorer.status} />
        <ColumnHeader order={explorer.order} sortBy={explorer.sortBy} />
      </div>
      <EntryList
        entries={explorer.entries}
        label={
          explorer.showingMatches ? "Search results" : `Folder ${explorer.currentPath.join("/")}`
        }
        focusIndex={explorer.focusIndex}
        focusTicket={explorer.focusTicket}
        navigation={explorer.navigation}
        placement={explorer.placement}
        searchStart={explorer.searchStart}
        parentShown={explorer.ways.up}
        goParent={explorer.goParent}
        counts={explorer.counts}
        showDotFiles={explorer.showDotFiles}
        showRows={explorer.showRows}
        openEntry={explorer.openEntry}
        focusRow={explorer.focusRow}
        showMenu={explorer.showRowMenu}
      />
      <BreadcrumbBar currentPath={explorer.currentPath} openPathItem={explorer.openPathItem} />
      {explorer.rowMenu && (
        <RowMenu
          menu={explorer.rowMenu}
          openEntry={explorer.openEntry}
          copyPath={explorer.copyPath}
          close={explorer.closeRowMenu}
        />
      )}
    </main>
  );
}
