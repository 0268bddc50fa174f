#pragma once

#include "core/command_call.hpp"

namespace tarnwick {

/// The argument key under which "open_file", "search_files" and "watch_dir" take their path
/// as the real bytes in base64, in place of the text under "path": the lossless form of a path
/// that is not valid UTF-8.
inline constexpr const char* kPathBytesKey = "pathBytes";

/// The same for "open_dir", in place of "fullPath".
inline constexpr const char* kFullPathBytesKey = "fullPathBytes";

/// The one command handler: selects a command by its exact name ("open_root", "open_dir",
/// "open_file", "search_files", "watch_dir", "stop_search", "count_entries",
/// "file_system_space") and hands it to `tasks`, where it
/// reads its arguments, runs and answers the call through its reply, turning results and errors
/// into the texts the page receives. "search_files" reads its arguments ("q", "path" and the
/// optional "searchId" that names the search for "stop_search") before it goes to `tasks`.
/// Each command that takes a path also takes it as base64 under kPathBytesKey or
/// kFullPathBytesKey. "watch_dir", which only passes its path on, and "stop_search", which stops
/// the page's searches of that name, are answered at once, and so is an unknown name.
void dispatch_command(CommandCall call, TaskSpawner& tasks);

}  // namespace tarnwick
