// The question a copy or move job asks when a name is taken where an entry goes.
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { conflictQuestion } from "../lib/statusText.js";

// The answers offered: a folder onto a folder merges or skips; a file onto a
// file replaces, skips or keeps both; a file and a folder never replace each other.
function choices({ sourceIsFolder, targetIsFolder }) {
  if (sourceIsFolder && targetIsFolder) {
    return [
      ["merge", "Merge"],
      ["skip", "Skip"],
    ];
  }
  if (sourceIsFolder !== targetIsFolder) {
    return [
      ["skip", "Skip"],
      ["keep_both", "Keep both"],
    ];
  }
  return [
    ["replace", "Replace"],
    ["skip", "Skip"],
    ["keep_both", "Keep both"],
  ];
}

/**
 * A modal question about one conflict: which name is taken where, the answers
 * that fit (Replace, Skip, Keep both; for folders Merge, Skip) and "Apply to
 * all remaining". "Skip" holds the focus first, so that Enter replaces nothing.
 */
export function ConflictDialog({ conflict, answer }) {
  const [all, setAll] = useState(false);
  const dialog = useRef(null);
  useLayoutEffect(() => {
    setAll(false);
    dialog.current.querySelector('button[data-choice="skip"]').focus();
  }, [conflict]);
  return (
    <div class="dialog-backdrop">
      <div
        class="dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="conflict-title"
        ref={dialog}
        onKeyDown={(event) => event.stopPropagation()}
      >
        <p id="conflict-title" class="dialog-title">
          {conflictQuestion(conflict)}
        </p>
        <label class="dialog-check">
          <input
            type="checkbox"
            checked={all}
            onChange={(event) => setAll(event.currentTarget.checked)}
          />
          Apply to all remaining
        </label>
        <div class="dialog-buttons">
          {choices(conflict).map(([choice, label]) => (
            <button key={choice} data-choice={choice} onClick={() => answer(choice, all)}>
              {label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
