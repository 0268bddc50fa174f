/*
 * Maps a command's name to the function that carries it out and turns that function's result into
 * JSON on the call's reply. Three commands run inside dispatch_command itself, while a search is
 * handed to the task spawner and answered from its task once the search has ended. Each path moves
 * the reply out once, with either a value or an error string.
 */
#include "main/dispatch_command.hpp"

#include <memory>

#include "main/command_arguments.hpp"
#include "main/directory_listing.hpp"
#include "main/open_file.hpp"
#include "main/search_files.hpp"

namespace tarnwick {

namespace {

std::string success_json(const OpenDirReturn& value) {
  return to_json(value);
}
std::string success_json(const std::string& value) {
  return json_string(value);
}
std::string success_json(const NoValue&) {
  return "null";
}

// T selects the success_json overload, so a result type that none of them accepts does not
// compile.
template <class T>
void answer(CommandReply reply, const CommandResult<T>& result) {
  if (result.ok()) {
    std::move(reply).resolve(success_json(result.value()));
  } else {
    std::move(reply).reject(json_string(result.error()));
  }
}

// Runs a command whose single string argument is `key`.
template <class Handler>
void run_with_argument(CommandCall& call, const char* key, Handler handler) {
  auto argument = read_string_argument(call.args, call.name, key);
  // An argument that cannot be read ends the command here with the reader's error, before the
  // handler runs.
  if (!argument.ok()) {
    std::move(call.reply).reject(json_string(argument.error()));
    return;
  }
  answer(std::move(call.reply), handler(argument.value()));
}

void run_search(CommandCall& call) {
  // This is read before the path, so when both are unreadable the answer names the error for "q"
  // alone.
  auto query = read_string_argument(call.args, "search_files", "q");
  if (!query.ok()) return std::move(call.reply).reject(json_string(query.error()));
  auto path = read_string_argument(call.args, "search_files", "path");
  if (!path.ok()) return std::move(call.reply).reject(json_string(path.error()));
  auto app = call.window->app();
  answer(std::move(call.reply), search_files(query.value(), path.value(), *app));
}

}  // namespace

void dispatch_command(CommandCall call, TaskSpawner& tasks) {
  if (call.name == "open_root") {
    answer(std::move(call.reply), open_root());
  } else if (call.name == "open_dir") {
    run_with_argument(call, "fullPath", [](const std::string& path) { return open_dir(path); });
  } else if (call.name == "open_file") {
    run_with_argument(call, "path", [](const std::string& path) { return open_file(path); });
  } else if (call.name == "search_files") {
    // The task owns the whole call; it is never awaited.
    auto owned = std::make_shared<CommandCall>(std::move(call));
    // The shared pointer keeps the lambda copyable whatever the call holds, and the call lives as
    // long as any copy. After the move above, `call` must not be read again.
    tasks.spawn([owned] { run_search(*owned); });
  } else {
    std::move(call.reply).reject(json_string("command " + call.name + " not found"));
  }
}

}  // namespace tarnwick
