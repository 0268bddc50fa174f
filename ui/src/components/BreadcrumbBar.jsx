import { breadcrumbPath } from "../lib/breadcrumbPath.js";

/**
 * The path bar: one item per non-empty piece of `currentPath`, "-" between
 * pieces; an item's click calls `openDir` with the directory it stands for.
 */
export function BreadcrumbBar({ currentPath, openDir }) {
  const last = currentPath.length - 1;
  return (
    <div class="breadcrumb-wrapper">
      {currentPath.map((piece, index) =>
        piece === "" ? null : (
          <div key={index}>
            <button
              class="breadcrumb-item"
              onClick={() => openDir(breadcrumbPath(piece, currentPath))}
            >
              {piece}
            </button>
            {index !== last && <span>-</span>}
          </div>
        ),
      )}
    </div>
  );
}
