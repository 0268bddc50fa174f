// One row of the entry list: an entry's icon, name, folder (for a search match), details and
// tooltip.
import { useEffect, useRef, useState } from "preact/hooks";
import { memo } from "../lib/memo.js";
import { EntryDetails } from "./EntryDetails.jsx";
import { fileAddress } from "../lib/names.js";
import { EntryIcon } from "./EntryIcon.jsx";
import { EntryName } from "./EntryName.jsx";
import { EntryTooltip } from "./EntryTooltip.jsx";

// How long the pointer rests on a row before its tooltip shows, as native tooltips wait.
const TOOLTIP_DELAY_MS = 500;

const KIND_WORDS = { dir: "folder", file: "file" };

/** Returns the accessible name of a row: its kind in words, its name, and the folder it is in. */
function rowName(data, folder) {
  const name = `${KIND_WORDS[data.file_type] ?? "unknown"} ${data.name}`;
  const where = folder === "" ? name : `${name} in ${folder}`;
  return data.link === true ? `${where} (link)` : where;
}

/**
 * One row of the list, an option of the listbox, showing its icon, its name
 * and, for a search match below the folder searched, that `folder`, dimmed and
 * cut short with an ellipsis when it does not fit, then its size (`items`,
 * the entries a folder holds), modification time and type: a click opens it through
 * `openEntry` (the second click of a double-click is ignored), the context
 * menu event (a right-click, or the menu key) hands `showMenu` the point to
 * open the row's menu at, and the tooltip shows after the pointer has rested
 * on it for a moment. Ctrl+click toggles the row's selection and Shift+click
 * selects the range from the focused row, through `selectRow`, without opening;
 * `selected` is what the row announces, `marked` whether it is drawn selected.
 * With `drag`, the row can be dragged out to other programs as file addresses
 * (the paths `drag.paths` gives); while rows of the list are dragged
 * (`dragging`), a folder row takes them through `drag.drop`, Ctrl to copy.
 */
export const EntryButton = memo(function EntryButton({
  data,
  folder = "",
  index,
  count,
  items,
  focused,
  selected = focused,
  marked = false,
  openEntry,
  focusRow,
  showMenu,
  selectRow,
  drag = null,
  dragging = false,
}) {
  const [hovered, setHovered] = useState(false);
  const timer = useRef(0);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const enter = () => {
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setHovered(true), TOOLTIP_DELAY_MS);
  };
  const leave = () => {
    window.clearTimeout(timer.current);
    setHovered(false);
  };
  const menu = (event) => {
    event.preventDefault();
    // A context menu asked for from the keyboard has no pointer position.
    const fromKeyboard = event.clientX === 0 && event.clientY === 0;
    const row = event.currentTarget.getBoundingClientRect();
    showMenu(
      data,
      fromKeyboard ? row.left : event.clientX,
      fromKeyboard ? row.bottom : event.clientY,
    );
  };
  const click = (event) => {
    if (event.detail > 1) return;
    if ((event.ctrlKey || event.shiftKey) && selectRow) {
      selectRow(index, event.ctrlKey, event.shiftKey);
      return;
    }
    focusRow(index);
    openEntry(data);
  };
  const dragStart = (event) => {
    const paths = drag.paths(data);
    if (paths.length === 0) {
      event.preventDefault();
      return;
    }
    event.dataTransfer.setData("text/uri-list", `${paths.map(fileAddress).join("\r\n")}\r\n`);
    event.dataTransfer.setData("text/plain", paths.join("\n"));
    event.dataTransfer.effectAllowed = "copyMove";
    drag.started(paths);
  };
  const takes = dragging && data.file_type === "dir";
  const dragOver = (event) => {
    if (!takes) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = event.ctrlKey ? "copy" : "move";
  };
  const drop = (event) => {
    if (!takes) return;
    event.preventDefault();
    drag.drop(data, event.ctrlKey);
  };
  return (
    <button
      role="option"
      aria-label={rowName(data, folder)}
      class={marked ? "selected" : undefined}
      aria-selected={selected ? "true" : "false"}
      aria-posinset={index + 2}
      aria-setsize={count + 1}
      tabIndex={focused ? 0 : -1}
      data-index={index}
      onClick={click}
      onContextMenu={menu}
      onFocus={() => focusRow(index)}
      onMouseEnter={enter}
      onMouseLeave={leave}
      draggable={drag === null ? undefined : "true"}
      onDragStart={drag === null ? undefined : dragStart}
      onDragEnd={drag === null ? undefined : drag.ended}
      onDragOver={dragOver}
      onDrop={drop}
    >
      {hovered && <EntryTooltip data={data} />}
      <span class="entry-title">
        <EntryIcon fileType={data.file_type} kind={data.type?.kind} link={data.link === true} />
        <EntryName name={data.name} />
        {folder !== "" && <span class="result-folder">{folder}</span>}
      </span>
      <EntryDetails data={data} items={items} now={Date.now()} />
    </button>
  );
});
