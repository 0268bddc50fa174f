import { useState } from "preact/hooks";
import { searchFiles } from "../store/explorer.js";

/** The search field: Enter searches below the listed directory for the typed text. */
export function SearchBox({ path, setFiles }) {
  const [query, setQuery] = useState("");
  const submit = (event) => {
    event.preventDefault();
    searchFiles(query, path.join("/"), setFiles);
  };
  return (
    <form onSubmit={submit}>
      <input type="text" class="" onInput={(event) => setQuery(event.currentTarget.value)} />
    </form>
  );
}
