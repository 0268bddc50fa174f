// Runs page scripts in node, against a minimal page global holding the built page runtime.
#pragma once

#include <string>
#include <string_view>

#include "bridge/startup_script.hpp"

namespace tarnwick::testing {

/// Runs `script` in node and returns what it printed, standard error included. Node is required:
/// the build finds it, and a run that cannot start fails the test.
std::string run_in_node(const std::string& script);

/// A page global for node scripts, then the start-up script with `names` and `first_call` and
/// the built runtime: `window` is the global object; `posted` holds the texts posted on the
/// "ipc" channel; the document is loading until the script calls `onLoaded()`; message-channel
/// tasks run only when it calls `runTasks()`; `performance.now()` reads `clock`, which
/// `advance(ms)` moves on, running the timers due; `print(value)` writes value's JSON text
/// and a line end.
std::string page_prelude(const BridgeNames& names, std::string_view first_call = "");

/// The path of ui/src/bridge/ipc.js, for a script that imports the page's bridge client.
std::string ipc_module_path();

}  // namespace tarnwick::testing
