// The commands of the Trash place: listing and counting the items of every trash, putting items
// back where they came from, and deleting them for good.
#pragma once

#include <string>
#include <string_view>

#include "core/command_call.hpp"

namespace tarnwick {

/// Whether `name` is one of the Trash commands: "list_trash", "count_trash",
/// "restore_from_trash", "delete_from_trash", "empty_trash".
bool is_trash_command(std::string_view name);

/// The Trash's items as {"items":[RECORD…],"homeTrash":PATH} (`items_key` "items"), or, for a
/// window that starts in the Trash, as a listing: {"current_path":"trash:///",
/// "file_data":[RECORD…],"homeTrash":PATH} (`items_key` "file_data").
std::string trash_place_json(std::string_view items_key);

/// Runs a Trash command on a worker of `tasks`; refused arguments are answered at once.
/// "list_trash {}" answers {"items":[RECORD…],"homeTrash":PATH}, each record a listing's with
/// "original_path" and "deleted" added, and PATH the home trash's files/ folder to watch;
/// "count_trash {}" answers {"items":N}; "restore_from_trash {paths}" answers
/// {"restored":[{"trashedPath","path"}…],"failed":[…]}; "delete_from_trash {paths}" and
/// "empty_trash {}" answer {"deleted":[PATH…],"failed":[…]}. The last three take an optional
/// "jobId": the job then sends job-progress events item by item, and "cancel_job" stops it
/// before its next item.
void dispatch_trash_command(CommandCall call, TaskSpawner& tasks);

}  // namespace tarnwick
