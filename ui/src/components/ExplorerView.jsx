// The page's one view, laid out from the explorer's state and wired to its intents.
import { useDesktopActions } from "../hooks/useDesktopActions.js";
import { useExplorer } from "../hooks/useExplorer.js";
import { usePlaces } from "../hooks/usePlaces.js";
import { useProperties } from "../hooks/useProperties.js";
import { BreadcrumbBar } from "./BreadcrumbBar.jsx";
import { ColumnHeader } from "./ColumnHeader.jsx";
import { ConflictDialog } from "./ConflictDialog.jsx";
import { DeleteDialog } from "./DeleteDialog.jsx";
import { EntryList } from "./EntryList.jsx";
import { NavigationButtons } from "./NavigationButtons.jsx";
import { PropertiesDialog } from "./PropertiesDialog.jsx";
import { RowMenu } from "./RowMenu.jsx";
import { SearchBox } from "./SearchBox.jsx";
import { Sidebar } from "./Sidebar.jsx";
import { StatusLine } from "./StatusLine.jsx";
import { Toolbar } from "./Toolbar.jsx";
import { TrashActions } from "./TrashActions.jsx";

/**
 * The page's one view: the navigation buttons, the search box, the toggles,
 * the status line and the column headers stay at the top, the entry list
 * scrolls under them, the path bar stays at the bottom; a row's menu (or the
 * list's, from its empty area) floats over them while one is open, and a
 * question (delete for good, a job's conflict) over all. The places sidebar, while shown,
 * stands at the left.
 */
export function ExplorerView() {
  const explorer = useExplorer();
  const desktop = useDesktopActions(explorer.showFailure);
  const properties = useProperties(explorer.propertiesAsked);
  const places = usePlaces(explorer);
  // A right click on the list's empty area (between or below the rows) opens the list's menu.
  const listMenu = (event) => {
    const target = event.target;
    if (
      !(target instanceof Element) ||
      target.closest(
        "button, input, .toolbar, .breadcrumb-wrapper, [role='menu'], [role='alertdialog']",
      )
    )
      return;
    event.preventDefault();
    explorer.showRowMenu(null, event.clientX, event.clientY);
  };
  return (
    <main class={places.shown ? "beside-sidebar" : undefined} onContextMenu={listMenu}>
      <Sidebar places={places} />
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
          {explorer.showingTrash && (
            <TrashActions empty={explorer.entries.length === 0} emptyTrash={explorer.emptyTrash} />
          )}
        </div>
        <StatusLine status={explorer.status} act={explorer.statusAction} />
        <ColumnHeader
          order={explorer.order}
          pending={explorer.orderPending}
          sortBy={explorer.sortBy}
          trash={explorer.showingTrash}
        />
      </div>
      <EntryList
        entries={explorer.entries}
        rowCount={explorer.rowCount}
        needOrder={explorer.needOrder}
        label={
          explorer.showingMatches
            ? "Search results"
            : explorer.showingTrash
              ? "Trash"
              : `Folder ${explorer.currentPath.join("/")}`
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
        selection={explorer.selection}
        selectRow={explorer.selectRow}
        naming={explorer.naming}
        commitName={explorer.commitName}
        cancelName={explorer.cancelName}
        drag={explorer.drag}
        dragging={explorer.dragging}
      />
      <BreadcrumbBar
        currentPath={explorer.currentPath}
        openPathItem={explorer.openPathItem}
        label={explorer.showingTrash ? "Trash" : null}
      />
      {explorer.rowMenu && (
        <RowMenu
          menu={explorer.rowMenu}
          openEntry={explorer.openEntry}
          copyPath={explorer.copyPath}
          command={explorer.command}
          close={explorer.closeRowMenu}
          desktop={desktop}
          folder={explorer.shownFolder}
          showProperties={explorer.showProperties}
          trash={explorer.showingTrash}
        />
      )}
      {explorer.deleteQuestion && (
        <DeleteDialog question={explorer.deleteQuestion} answer={explorer.answerDelete} />
      )}
      {properties.view && (
        <PropertiesDialog
          view={properties.view}
          close={properties.close}
          stop={properties.stop}
          toggle={properties.toggle}
        />
      )}
      {explorer.conflict && (
        <ConflictDialog conflict={explorer.conflict} answer={explorer.answerConflict} />
      )}
    </main>
  );
}
