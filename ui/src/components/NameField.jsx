// The inline field of a new folder's name or of a rename, drawn in place of a row.
import { useLayoutEffect, useRef } from "preact/hooks";
import { stemEnd } from "../lib/names.js";
import { EntryIcon } from "./EntryIcon.jsx";

/**
 * A row holding a text field with `naming.name`, its stem selected and the
 * caret in it: Enter hands the text to `commit`, Escape calls `cancel`, and
 * leaving the field commits too. A refused name leaves the field open with
 * the text typed (the status line says why). Keys typed here stay here.
 */
export function NameField({ naming, commit, cancel }) {
  const input = useRef(null);
  const done = useRef(false);
  useLayoutEffect(() => {
    const field = input.current;
    field.focus();
    field.setSelectionRange(0, stemEnd(naming.name, naming.isFolder));
  }, [naming]);
  const onKeyDown = (event) => {
    event.stopPropagation();
    if (event.key === "Enter") {
      event.preventDefault();
      commit(event.currentTarget.value);
    } else if (event.key === "Escape") {
      event.preventDefault();
      done.current = true;
      cancel();
    }
  };
  const onBlur = (event) => {
    if (!done.current && event.currentTarget.isConnected) commit(event.currentTarget.value);
  };
  const label = naming.mode === "create" ? "New folder name" : `New name for ${naming.name}`;
  return (
    <div class="name-field-row">
      <EntryIcon fileType={naming.isFolder ? "dir" : "file"} />
      <input
        ref={input}
        class="name-field"
        type="text"
        aria-label={label}
        defaultValue={naming.name}
        spellcheck={false}
        onKeyDown={onKeyDown}
        onBlur={onBlur}
      />
    </div>
  );
}
