import { breadcrumbPath } from "../lib/breadcrumbPath.js";
import { openDir } from "../store/explorer.js";

/** The path bar: one item per non-empty piece of `currentPath`, "-" between pieces. */
export function BreadcrumbBar({ currentPath, setFiles, setCurrentPath }) {
  const last = currentPath.length - 1;
  return (
    <div class="breadcrumb-wrapper">
      {currentPath.map((piece, index) =>
        piece === "" ? null : (
          <div key={index}>
            <button
              class="breadcrumb-item"
              onClick={() => openDir(breadcrumbPath(piece, currentPath), setFiles, setCurrentPath)}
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
