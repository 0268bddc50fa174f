// The Size, Modified and Type cells of a row.
import { modifiedText } from "../lib/dateText.js";
import { MISSING, fileSizeText, itemCountText } from "../lib/sizeText.js";

/**
 * The three detail cells of an entry: its size (for a folder, the number of
 * entries it holds, `items`: blank while not counted, "—" when it could not
 * be), its modification time relative to `now` (the row's tooltip gives it
 * exactly), and the description of its type; "—" for anything not read. In a
 * wide window they are columns, in a narrow one a dimmed line under the name.
 */
export function EntryDetails({ data, items, now }) {
  const folder = data.file_type === "dir";
  const size = folder ? (items === undefined ? "" : itemCountText(items)) : fileSizeText(data.size);
  const modified = modifiedText(data.modified, now);
  // A Trash item shows where it came from in place of its type.
  const last =
    "original_path" in data ? (data.original_path ?? MISSING) : (data.type?.description ?? MISSING);
  return (
    <span class="entry-details">
      <span class="cell-size">{size}</span>
      <span class="cell-modified">{modified}</span>
      <span class="cell-type">{last}</span>
    </span>
  );
}
