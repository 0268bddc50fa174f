import { useState } from "preact/hooks";
import { EntryIcon } from "./EntryIcon.jsx";
import { EntryTooltip } from "./EntryTooltip.jsx";

/**
 * One line of the list: a click hands a directory to `openDir` and a file to
 * `openFile`; an entry of any other kind only logs.
 */
export function EntryButton({ data, openDir, openFile }) {
  const [hovered, setHovered] = useState(false);
  const open = () => {
    if (data.file_type === "dir") openDir(data.full_path);
    else if (data.file_type === "file") openFile(data.full_path);
    else console.log("Unknown file, cannot open");
  };
  return (
    <button
      onClick={open}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      {hovered && <EntryTooltip data={data} />}
      <EntryIcon fileType={data.file_type} />
      {data.name}
    </button>
  );
}
