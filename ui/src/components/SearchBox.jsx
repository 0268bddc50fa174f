// The search field at the top of the window, which starts a search on Enter.
import { useEffect, useRef, useState } from "preact/hooks";

/**
 * The search field: Enter calls `search` with the typed text; each new
 * `focusTicket` puts the caret into it with its text selected.
 */
export function SearchBox({ search, focusTicket }) {
  const [query, setQuery] = useState("");
  const field = useRef(null);
  useEffect(() => {
    if (focusTicket === 0) return;
    field.current.focus();
    field.current.select();
  }, [focusTicket]);
  const submit = (event) => {
    event.preventDefault();
    search(query);
  };
  return (
    <form role="search" onSubmit={submit}>
      <input
        type="text"
        class=""
        ref={field}
        aria-label="Search below this folder"
        onInput={(event) => setQuery(event.currentTarget.value)}
      />
    </form>
  );
}
