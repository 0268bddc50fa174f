// The program's entry point: set up the window shell, hand it the one command handler and the
// compiled-in context, and run it until the window closes.
#include <string>

#include "lib/memory_reuse.hpp"
#include "main/app_context.hpp"
#include "main/dispatch_command.hpp"
#include "main/standard_output.hpp"
#include "shell/application.hpp"
#include "shell/embedded_assets.hpp"

int main(int argc, char** argv) {
  using namespace tarnwick;
  keep_freed_memory_for_reuse();
  ShellSetup setup = default_shell_setup();
  setup.command_handler = [](CommandCall call, TaskSpawner& tasks) {
    dispatch_command(std::move(call), tasks);
  };
  const AppContext context = make_app_context(embedded_assets());
  const RunError failure =
      run_application(std::move(setup), context, automation_requested(argc, argv));
  write_error_line(std::string(kRunFailedMessage) + ": " + failure.description);
  return 101;
}
