// The program's entry point: tune the allocator, hand the window layer the compiled-in
// settings and the one command handler, and run it until the window closes.
#include <string>

#include "app/configuration.hpp"
#include "app/memory_reuse.hpp"
#include "bridge/startup_script.hpp"
#include "core/commands.hpp"
#include "util/standard_output.hpp"

int main(int argc, char** argv) {
  using namespace tarnwick;
  keep_freed_memory_for_reuse();
  ApplicationSettings settings = compiled_settings(embedded_assets());
  settings.page_runtime = load_asset(embedded_runtime(), kRuntimeKey).value_or("");
  settings.command_handler = dispatch_command;
  const RunError failure = run_application(std::move(settings), automation_requested(argc, argv));
  write_error_line(std::string(kRunFailedMessage) + ": " + failure.description);
  return 101;
}
