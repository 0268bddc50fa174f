// The toolbar's Back, Forward, Up and Home buttons.
import backGlyph from "@iconify-icons/ic/baseline-arrow-back";
import forwardGlyph from "@iconify-icons/ic/baseline-arrow-forward";
import upGlyph from "@iconify-icons/ic/baseline-arrow-upward";
import homeGlyph from "@iconify-icons/ic/outline-home";

function Glyph({ glyph }) {
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox={`0 0 ${glyph.width} ${glyph.height}`}
      width="18"
      height="18"
      aria-hidden="true"
      // The glyph bodies are fixed markup shipped inside the script.
      dangerouslySetInnerHTML={{ __html: glyph.body }}
    />
  );
}

const BUTTONS = [
  { name: "Back", keys: "Alt+Left", glyph: backGlyph, way: "back" },
  { name: "Forward", keys: "Alt+Right", glyph: forwardGlyph, way: "forward" },
  { name: "Up", keys: "Alt+Up", glyph: upGlyph, way: "up" },
  { name: "Home", keys: "Alt+Home", glyph: homeGlyph, way: null },
];

/**
 * Back, Forward, Up (the folder holding the one shown) and Home, each with a
 * tooltip naming its key, disabled where `ways` says there is nowhere to go;
 * a click calls `go` with "back", "forward", "parent" or "home".
 */
export function NavigationButtons({ ways, go }) {
  const commands = { Back: "back", Forward: "forward", Up: "parent", Home: "home" };
  return (
    <div class="navigation" role="group" aria-label="Navigation">
      {BUTTONS.map(({ name, keys, glyph, way }) => (
        <button
          key={name}
          class={`nav-${name.toLowerCase()}`}
          aria-label={name}
          title={`${name} (${keys})`}
          disabled={way !== null && !ways[way]}
          onClick={() => go(commands[name])}
        >
          <Glyph glyph={glyph} />
        </button>
      ))}
    </div>
  );
}
