import { useState } from "preact/hooks";

/** The search field: Enter calls `search` with the typed text. */
export function SearchBox({ search }) {
  const [query, setQuery] = useState("");
  const submit = (event) => {
    event.preventDefault();
    search(query);
  };
  return (
    <form onSubmit={submit}>
      <input type="text" class="" onInput={(event) => setQuery(event.currentTarget.value)} />
    </form>
  );
}
