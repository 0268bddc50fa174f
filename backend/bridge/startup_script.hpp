// The start-up script put into every page, and the page-global names it and the page scripts
// share.
#pragma once

#include <string>
#include <string_view>

#include "bridge/asset_table.hpp"

namespace tarnwick {

/// The page-global names the bridge uses, drawn once per run so that every script evaluated in
/// any page agrees on them.
struct BridgeNames {
  std::string listener_table;    // the table of event listeners
  std::string event_dispatcher;  // the function that hands an event to its listeners
  std::string runtime;           // the runtime object whose methods the page scripts call
};

/// Draws three distinct names, each a random version-4 UUID in lower-case hyphenated form.
BridgeNames draw_bridge_names();

/// The key under which the built page runtime is stored in its table.
inline constexpr std::string_view kRuntimeKey = "/runtime.js";

/// The name the built runtime gives its exports (ui/vite.runtime.config.js), local to the
/// start-up script.
inline constexpr std::string_view kRuntimeBundleName = "TarnwickRuntime";

/// The page runtime as built into the program (ui/src/bridge/runtime.js, bundled by
/// ui/vite.runtime.config.js): a table generated at build time holding kRuntimeKey, linked
/// only into the programs that carry the page.
const AssetTable& embedded_runtime();

/// The script put into every page before the page's own scripts: `runtime_source`, the built
/// runtime, installed with this run's names and the reserved command names as data. It defines
/// the bridge entry function window.__TARNWICK_IPC__, the event dispatcher, which also joins the
/// pieces of each stream, the runtime object, and posts the page-load notice. When
/// `first_call` names a command (of letters, digits, "-", "/", ":" and "_" only), the script
/// sends it, without arguments, at once, and the entry function answers the page's own first
/// call of that command with its answer instead of sending it again: the page's first answer
/// does not wait for the page's code to load.
std::string startup_script(std::string_view runtime_source, const BridgeNames& names,
                           std::string_view first_call);

}  // namespace tarnwick
