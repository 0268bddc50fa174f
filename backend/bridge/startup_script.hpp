#pragma once

#include <string>

namespace tarnwick {

/// The page-global names the bridge uses, drawn once per run so that every script evaluated in
/// any page agrees on them.
struct BridgeNames {
  std::string listener_table;    // the table of event listeners
  std::string event_dispatcher;  // the function that hands an event to its listeners
  std::string value_reader;      // the function that expands a value in a compact form
};

/// Draws three distinct names, each a random version-4 UUID in lower-case hyphenated form.
BridgeNames draw_bridge_names();

/// The script put into every page before the page's own scripts: the bridge entry function
/// window.__TARNWICK_IPC__, the event dispatcher, which also joins the pieces of each stream,
/// the value reader, and the page-load notice. When `first_call` names a command (of letters,
/// digits, "-", "/", ":" and "_" only), the script sends it, without arguments, at once, and the
/// entry function answers the page's own first call of that command with its answer instead of
/// sending it again: the page's first answer does not wait for the page's code to load.
std::string startup_script(const BridgeNames& names, std::string_view first_call);

}  // namespace tarnwick
