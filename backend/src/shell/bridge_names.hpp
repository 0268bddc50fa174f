#pragma once

#include <random>
#include <string>
#include <string_view>

namespace tarnwick {

/// The two page-global names the bridge uses, drawn once per run so that every script
/// evaluated in any page agrees on them.
struct BridgeNames {
  std::string listener_table;    // the table of event listeners
  std::string event_dispatcher;  // the function that hands an event to its listeners
};

/// A random version-4 UUID in its 36-character lower-case hyphenated form.
std::string random_uuid_v4(std::random_device& source);

/// Whether `text` is a version-4 UUID in that form.
bool is_uuid_v4_text(std::string_view text);

/// Draws two distinct names.
BridgeNames draw_bridge_names();

/// The script the shell puts into every page before the page's own scripts: the bridge entry
/// function window.__TARNWICK_IPC__, the event dispatcher, and the page-load notice.
std::string initialization_script(const BridgeNames& names);

}  // namespace tarnwick
