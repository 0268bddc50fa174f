// The commands behind the Properties dialog: an entry's properties, its permission change and
// the count of what a folder holds, run as a job the page can cancel.
#pragma once

#include <string_view>

#include "core/command_call.hpp"

namespace tarnwick {

/// The event a folder count sends the page that started it as it grows: {"jobId", "items",
/// "files", "folders", "bytes", "unreadable"}.
inline constexpr std::string_view kMeasureProgressEvent = "measure-progress";

/// Whether `name` is one of "read_properties" {path}, "set_permissions" {path, mode} and
/// "measure_folder" {path, jobId}.
bool is_property_command(std::string_view name);

/// Runs a property command on a worker; a refused argument is answered at once, and a count is
/// registered as a job first, so that "cancel_job" {jobId} stops it.
void dispatch_property_command(CommandCall call, TaskSpawner& tasks);

}  // namespace tarnwick
