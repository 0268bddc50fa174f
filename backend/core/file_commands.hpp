// The commands that change files: a new folder, rename, trash and restore, delete, and the
// copy and move jobs with their cancel and conflict answers, and undoing what one of them did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/command_call.hpp"
#include "core/copy_job.hpp"
#include "core/file_operations.hpp"

namespace tarnwick {

/// The event a job sends the page that started it as it goes: {"jobId", "itemsDone",
/// "itemsTotal", "bytesDone", "bytesTotal", "current"}.
inline constexpr std::string_view kJobProgressEvent = "job-progress";
/// The event a job sends the page that started it when it asks about a conflict: {"jobId",
/// "source", "target", "sourceIsFolder", "targetIsFolder"}; "answer_conflict" answers it.
inline constexpr std::string_view kJobConflictEvent = "job-conflict";

/// The answer's list of failures: {"path":PATH,"text":TEXT} for each, with "noTrash":true for
/// an entry whose volume has no trash.
std::string failures_json(const std::vector<EntryFailure>& failures);

/// The payload of a job-progress event of job `job_id`.
std::string progress_json(const std::string& job_id, const TransferProgress& progress);

/// Whether `name` is one of the file commands: "create_folder", "rename_entry",
/// "trash_entries", "restore_entries", "delete_entries", "copy_entries", "move_entries",
/// "cancel_job", "answer_conflict", "undo_operation".
bool is_file_command(std::string_view name);

/// Runs a file command: the ones that write go to `tasks`; "cancel_job" and "answer_conflict",
/// which only reach a running job, are answered at once, as are refused arguments of a job
/// (so that a job is registered, and can be cancelled, before any later message of the page).
void dispatch_file_command(CommandCall call, TaskSpawner& tasks);

}  // namespace tarnwick
