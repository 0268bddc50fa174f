// The two toggles of the toolbar: dot files, and directory order.
/**
 * The two toggles: dot files shown or hidden (the label says what a click
 * does), and the directory's own order in place of the sorted columns,
 * pressed while chosen.
 */
export function Toolbar({ showDotFiles, order, toggleDotFiles, toggleOrder }) {
  const unsorted = order.column === "directory";
  return (
    <div class="toggles">
      <button class="dotfile-toggle" onClick={toggleDotFiles}>
        {`${showDotFiles ? "hide" : "show"} dotfiles`}
      </button>
      <button
        class="order-toggle"
        aria-pressed={unsorted ? "true" : "false"}
        title="Show entries in the order the folder keeps them"
        onClick={toggleOrder}
      >
        directory order
      </button>
    </div>
  );
}
