// Skipping the redraw of a component whose inputs did not change, without
// preact/compat: compat rewrites `class` props, which would drop the search
// field's empty class attribute.
import { Component } from "preact";

/**
 * Returns a component that draws like `draw` but only when one of its props
 * changed (compared with ===), so a long list redraws only the rows that did.
 * @param {(props: object) => import("preact").ComponentChild} draw
 */
export function memo(draw) {
  class Memo extends Component {
    shouldComponentUpdate(next) {
      for (const key in next) if (next[key] !== this.props[key]) return true;
      for (const key in this.props) if (!(key in next)) return true;
      return false;
    }

    render(props) {
      return draw(props);
    }
  }
  Memo.displayName = draw.name;
  return Memo;
}
