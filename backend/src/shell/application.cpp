/*
 * Supplies a command handler that rejects each call with a JSON-encoded "not found" text naming
 * the command.
 */
#include "shell/application.hpp"

#include "main/json.hpp"

namespace tarnwick {

ShellSetup default_shell_setup() {
  ShellSetup setup;
  setup.command_handler = [](CommandCall call, TaskSpawner&) {
    std::move(call.reply).reject(json_string("command " + call.name + " not found"));
  };
  return setup;
}

}  // namespace tarnwick
