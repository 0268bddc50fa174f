// A row's name as drawn: every space kept, control characters written out and dimmed.
import { nameParts } from "../lib/visibleName.js";

/**
 * The name of an entry, each control character in it drawn as its escape
 * ("\n") in a dimmed style, never as a space; spaces are kept by the style
 * sheet (`white-space: pre-wrap`).
 */
export function EntryName({ name }) {
  const parts = nameParts(name);
  return (
    <span class="entry-name">
      {parts.length === 1 && !parts[0].control
        ? name
        : parts.map((part, index) =>
            part.control ? (
              <span key={index} class="control-char">
                {part.text}
              </span>
            ) : (
              part.text
            ),
          )}
    </span>
  );
}
