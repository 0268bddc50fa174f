// The Trash place's own button in the toolbar: Empty Trash.

/**
 * The "Empty Trash" button shown while the Trash is: it calls `emptyTrash`,
 * which asks before anything is deleted; disabled while the trash is `empty`.
 */
export function TrashActions({ empty, emptyTrash }) {
  return (
    <button class="empty-trash" disabled={empty} onClick={() => emptyTrash()}>
      Empty Trash
    </button>
  );
}
