// The Properties commands: their arguments and refusals, their answers, and a folder count's
// progress events to the page that started it.
#include "core/property_commands.hpp"

#include <memory>

#include "core/command_arguments.hpp"
#include "core/errors.hpp"
#include "core/properties.hpp"
#include "core/running_jobs.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

void reject(CommandCall& call, const std::string& text) {
  // Answering uses the reply up, so a caller must return right after this and not answer again.
  std::move(call.reply).reject(json_string(text));
}

// The argument "path": an absolute path without NUL.
Result<std::string> read_path(CommandCall& call) {
  return read_absolute_path(call.args, call.name, "path");
}

// The argument "mode": permission bits, 07777 at most.
Result<mode_t> read_mode(CommandCall& call) {
  const rapidjson::Value* value = find_member(call.args, "mode");
  if (value == nullptr) {
    return Result<mode_t>::failure(
        argument_error_text(call.name, "mode", missing_argument_detail(call.name, "mode")));
  }
  // The JSON number must be written as an integer: 420 (0644) passes, while 420.0 is held as a
  // double and refused.
  if (!value->IsInt64()) {
    return Result<mode_t>::failure(argument_error_text(
        call.name, "mode", wrong_type_detail(describe_json_value(*value), "an integer")));
  }
  // The type is settled by now, so what fails here is a number out of range, such as -1 or 4096.
  auto mode = permission_mode(value->GetInt64());
  if (!mode) {
    return Result<mode_t>::failure(argument_error_text(
        call.name, "mode",
        invalid_value_detail(describe_json_value(*value), "permission bits of at most 0o7777")));
  }
  return Result<mode_t>::success(*mode);
}

void answer_properties(CommandCall& call, const Result<EntryProperties, OsError>& result) {
  // A refused answer carries the error text as a JSON string, a resolved one the properties
  // object.
  if (!result.ok()) return reject(call, error_text(result.error()));
  std::move(call.reply).resolve(properties_json(result.value()));
}

void start_measure(CommandCall call, TaskSpawner& tasks) {
  auto path = read_path(call);
  if (!path.ok()) return reject(call, path.error());
  auto job_id = read_string_argument(call.args, call.name, "jobId");
  if (!job_id.ok()) return reject(call, job_id.error());
  // Registered before the task is spawned, so a cancel can reach a count that has not started yet.
  // An id that cannot be added is refused and nothing is spawned.
  auto control = running_jobs().add(call.caller.get(), job_id.value());
  if (!control) {
    return reject(call, argument_error_text(call.name, "jobId", "a job of this id is running"));
  }
  // The call has to outlive this function, since the worker needs its page and reply. `call` is
  // moved from here on, so every refusal that uses it comes earlier.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  tasks.spawn([owned, control, path = path.value(), id = job_id.value()] {
    Caller& page = *owned->caller;
    // An opened object with its first member and a comma; progress events and the final answer
    // both continue it and close the brace.
    const std::string head = "{\"jobId\":" + json_string(id) + ",";
    // The callback captures by reference, which holds because measure_folder calls it only while
    // this task is waiting for the result.
    auto result = measure_folder(path, &control->cancel_flag(), [&](const FolderMeasure& so_far) {
      page.emit_to_page(kMeasureProgressEvent, head + measure_json(so_far) + "}");
    });
    // Removed before either answer goes out, so a page that reacts to the answer can use the same
    // job id again at once.
    running_jobs().remove(control);
    if (!result.ok()) return reject(*owned, error_text(result.error()));
    std::move(owned->reply)
        .resolve(head + measure_json(result.value()) +
                 ",\"cancelled\":" + (control->cancel_flag().load() ? "true" : "false") + "}");
  });
}

}  // namespace

bool is_property_command(std::string_view name) {
  return name == "read_properties" || name == "set_permissions" || name == "measure_folder";
}

void dispatch_property_command(CommandCall call, TaskSpawner& tasks) {
  // Branches off first because start_measure reads "path" itself, along with the job id.
  if (call.name == "measure_folder") return start_measure(std::move(call), tasks);
  auto path = read_path(call);
  if (!path.ok()) return reject(call, path.error());
  if (call.name == "read_properties") {
    auto owned = std::make_shared<CommandCall>(std::move(call));
    return tasks.spawn(
        [owned, path = path.value()] { answer_properties(*owned, read_properties(path)); });
  }
  if (call.name == "set_permissions") {
    auto mode = read_mode(call);
    // A bad mode is refused here, before the call is moved and before a worker is involved.
    if (!mode.ok()) return reject(call, mode.error());
    auto owned = std::make_shared<CommandCall>(std::move(call));
    return tasks.spawn([owned, path = path.value(), mode = mode.value()] {
      // The answer has the same form as that of "read_properties", with the mode the disk holds
      // after the change.
      answer_properties(*owned, set_permissions(path, mode));
    });
  }
  // Reached only by a name that is none of the three, and only if its "path" was acceptable.
  reject(call, unknown_command_text(call.name));
}

}  // namespace tarnwick
