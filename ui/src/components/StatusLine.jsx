// The status line under the toggles: a failure, or a search's progress and outcome.
/**
 * The status line: a failure for a few seconds, or whatever state the
 * explorer reports; read out politely by screen readers whenever it changes.
 */
export function StatusLine({ status }) {
  return (
    <div
      class={status.failure ? "status-line failure" : "status-line"}
      role="status"
      aria-live="polite"
    >
      {status.text}
    </div>
  );
}
