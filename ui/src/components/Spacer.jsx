// The block that stands in for rows of the entry list not in the document.
/** An empty block `height` pixels high that stands in for rows not in the document. */
export function Spacer({ height }) {
  return <div role="presentation" aria-hidden="true" style={{ height: `${height}px` }} />;
}
