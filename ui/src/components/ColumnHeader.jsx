// The headers of the list's columns, each a button that sorts the list by it.
import upGlyph from "@iconify-icons/ic/baseline-arrow-drop-up";
import downGlyph from "@iconify-icons/ic/baseline-arrow-drop-down";
import { COLUMNS } from "../lib/sortEntries.js";

const TITLES = { name: "Name", size: "Size", modified: "Modified", type: "Type" };
// In the Trash, the date is the deletion's and the last column the item's original location.
const TRASH_TITLES = { ...TITLES, modified: "Deleted", type: "Original location" };

function Arrow({ descending, pending }) {
  const glyph = descending ? downGlyph : upGlyph;
  return (
    <svg
      class={pending ? "sort-arrow pending" : "sort-arrow"}
      xmlns="http://www.w3.org/2000/svg"
      viewBox={`0 0 ${glyph.width} ${glyph.height}`}
      width="16"
      height="16"
      aria-hidden="true"
      // The glyph bodies are fixed markup shipped inside the script.
      dangerouslySetInnerHTML={{ __html: glyph.body }}
    />
  );
}

// What the sorted column's header says of its order.
function describe(order, pending) {
  const direction = order.descending ? "descending" : "ascending";
  return pending ? `${direction}, once the matches are sorted` : direction;
}

/**
 * The column headers Name, Size, Modified and Type: a click calls `sortBy`
 * with the column; the column the list is sorted by carries an arrow, up
 * for ascending, down for descending (none in directory order), dimmed while
 * the list shown is not in that order yet (`pending`: a search's matches in
 * the order found, until the search has finished and they are sorted). With
 * `trash` the last two read Deleted and Original location.
 */
export function ColumnHeader({ order, sortBy, trash = false, pending = false }) {
  const titles = trash ? TRASH_TITLES : TITLES;
  return (
    <div class="column-header" role="group" aria-label="Sort by">
      {COLUMNS.map((column) => {
        const sorted = order.column === column;
        return (
          <button
            key={column}
            class={`column-${column}`}
            aria-pressed={sorted ? "true" : "false"}
            aria-description={sorted ? describe(order, pending) : undefined}
            onClick={() => sortBy(column)}
          >
            {titles[column]}
            {sorted && <Arrow descending={order.descending} pending={pending} />}
          </button>
        );
      })}
    </div>
  );
}
