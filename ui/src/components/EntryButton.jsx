import { useState } from "preact/hooks";
import { openDir, openFile } from "../store/explorer.js";
import { EntryIcon } from "./EntryIcon.jsx";
import { EntryTooltip } from "./EntryTooltip.jsx";

/** One line of the list: a directory descends, a file opens, anything else only logs. */
export function EntryButton({ data, setFiles, setCurrentPath }) {
  const [hovered, setHovered] = useState(false);
  const open = () => {
    if (data.file_type === "dir") openDir(data.full_path, setFiles, setCurrentPath);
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
