// The status line under the toggles: a failure, a job's progress, what an operation did, a
// selection, or a search's progress and outcome.
/**
 * The status line: a failure for a few seconds, or whatever state the
 * explorer reports, with its button when it has one (Undo, Cancel), which
 * calls `act` with the status's action; read out politely by screen readers
 * whenever it changes.
 */
export function StatusLine({ status, act }) {
  return (
    <div
      class={status.failure ? "status-line failure" : "status-line"}
      role="status"
      aria-live="polite"
    >
      {status.text}
      {status.action && (
        <button class="status-action" onClick={() => act(status.action)}>
          {status.action.label}
        </button>
      )}
    </div>
  );
}
