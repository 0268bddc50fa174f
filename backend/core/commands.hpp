#pragma once

#include "core/command_call.hpp"

namespace tarnwick {

/// The one command handler: selects a command by its exact name ("open_root", "open_dir",
/// "open_file", "search_files", "watch_dir"), reads its arguments, runs it (or hands
/// "search_files" to `tasks`) and answers the call through its reply, turning results and
/// errors into the texts the page receives.
void dispatch_command(CommandCall call, TaskSpawner& tasks);

}  // namespace tarnwick
