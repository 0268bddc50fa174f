/** The hover label of an entry: its full path and its kind. */
export function EntryTooltip({ data }) {
  return <div class="tooltip">{`${data.full_path}, type: ${data.file_type}`}</div>;
}
