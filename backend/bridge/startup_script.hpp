#pragma once

#include <string>

namespace tarnwick {

/// The two page-global names the bridge uses, drawn once per run so that every script
/// evaluated in any page agrees on them.
struct BridgeNames {
  std::string listener_table;    // the table of event listeners
  std::string event_dispatcher;  // the function that hands an event to its listeners
};

/// Draws two distinct names, each a random version-4 UUID in lower-case hyphenated form.
BridgeNames draw_bridge_names();

/// The script put into every page before the page's own scripts: the bridge entry function
/// window.__TARNWICK_IPC__, the event dispatcher, and the page-load notice.
std::string startup_script(const BridgeNames& names);

}  // namespace tarnwick
