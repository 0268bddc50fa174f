// The label that shows a row's full path and kind while the pointer rests on it.
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { modifiedTooltip } from "../lib/dateText.js";
import { MISSING } from "../lib/sizeText.js";

/**
 * The hover label of an entry: its full path and its kind, then when it was
 * modified, exactly, to the second. It hangs below
 * its row, clear of the row's name, and above it when it would reach into
 * the path bar or past the window's bottom.
 */
export function EntryTooltip({ data }) {
  const label = useRef(null);
  const [above, setAbove] = useState(false);
  useLayoutEffect(() => {
    const bar = document.querySelector(".breadcrumb-wrapper");
    const floor = bar ? bar.getBoundingClientRect().top : window.innerHeight;
    if (label.current.getBoundingClientRect().bottom > floor) setAbove(true);
  }, []);
  const modified = modifiedTooltip(data.modified);
  return (
    <div ref={label} class={above ? "tooltip above" : "tooltip"} role="tooltip">
      {`${data.full_path}, type: ${data.file_type}`}
      {modified !== MISSING && <div class="tooltip-modified">{`Modified ${modified}`}</div>}
    </div>
  );
}
