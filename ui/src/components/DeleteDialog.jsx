// The question asked before entries are deleted for good.
import { useLayoutEffect, useRef } from "preact/hooks";

/**
 * A modal question naming how many entries and the first few: "Cancel" holds
 * the focus and is the default; "Delete" deletes. Escape cancels.
 */
export function DeleteDialog({ question, answer }) {
  const cancel = useRef(null);
  useLayoutEffect(() => cancel.current.focus(), [question]);
  const onKeyDown = (event) => {
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      answer(false);
    }
  };
  return (
    <div class="dialog-backdrop">
      <div
        class="dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="delete-title"
        aria-describedby="delete-detail"
        onKeyDown={onKeyDown}
      >
        <p id="delete-title" class="dialog-title">
          {question.title}
        </p>
        <p id="delete-detail">{question.detail}</p>
        <div class="dialog-buttons">
          <button ref={cancel} onClick={() => answer(false)}>
            Cancel
          </button>
          <button class="danger" onClick={() => answer(true)}>
            Delete
          </button>
        </div>
      </div>
    </div>
  );
}
