import { useState } from "preact/hooks";
import { EntryIcon } from "./EntryIcon.jsx";
import { EntryTooltip } from "./EntryTooltip.jsx";

/**
 * One line of the list: a click hands the entry to `openEntry`, and the
 * context menu event (a right-click, or the menu key) to `showMenu` with the
 * point to open the row's menu at.
 */
export function EntryButton({ data, openEntry, showMenu }) {
  const [hovered, setHovered] = useState(false);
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
  return (
    <button
      onClick={() => openEntry(data)}
      onContextMenu={menu}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      {hovered && <EntryTooltip data={data} />}
      <EntryIcon fileType={data.file_type} />
      {data.name}
    </button>
  );
}
