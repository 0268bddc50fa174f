#pragma once

#include "core/command_call.hpp"

namespace tarnwick {

/// The one command handler: selects a command by its exact name ("open_root", "open_dir",
/// "open_file", "search_files", "watch_dir", "stop_search", "count_entries",
/// "file_system_space") and hands it to `tasks`, where it
/// reads its arguments, runs and answers the call through its reply, turning results and errors
/// into the texts the page receives. "search_files" reads its arguments ("q", "path" and the
/// optional "searchId" that names the search for "stop_search") before it goes to `tasks`.
/// "watch_dir", which only passes its path on, and "stop_search", which stops the page's
/// searches of that name, are answered at once, and so is an unknown name.
void dispatch_command(CommandCall call, TaskSpawner& tasks);

}  // namespace tarnwick
