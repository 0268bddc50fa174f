// The two toggles of the toolbar: dot files, and the order of listings.
/**
 * The two toggles: dot files shown or hidden, and listings in directory
 * order or sorted by name. Each label says what a click does.
 */
export function Toolbar({ showDotFiles, order, toggleDotFiles, toggleOrder }) {
  return (
    <div class="toggles">
      <button class="dotfile-toggle" onClick={toggleDotFiles}>
        {`${showDotFiles ? "hide" : "show"} dotfiles`}
      </button>
      <button class="sort-toggle" onClick={toggleOrder}>
        {order === "name" ? "directory order" : "sort by name"}
      </button>
    </div>
  );
}
