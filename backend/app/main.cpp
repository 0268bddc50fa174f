// The program's entry point: make sure the standard streams are open, read the command line,
// tune the allocator, hand the window layer the compiled-in settings and the one command
// handler, and run it until the last window closes.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/configuration.hpp"
#include "app/memory_reuse.hpp"
#include "bridge/startup_script.hpp"
#include "core/commands.hpp"
#include "util/standard_output.hpp"

namespace {

// The working folder, or the empty text when it cannot be had.
std::string working_folder() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarnwick;
  // Before anything opens a descriptor: a closed standard stream would be handed out next.
  open_missing_standard_streams();
  const CommandLine line = parse_command_line(std::vector<std::string_view>(argv + 1, argv + argc),
                                              working_folder(), is_automation_switch);
  for (const std::string& message : line.messages) write_error_line(message);
  switch (line.action) {
    case CommandLine::Action::help:
      // Its lines as they are: every line of it is the program's own.
      write_output_lines(usage_text() + "\n");
      return 0;
    case CommandLine::Action::version:
      write_output_line(std::string(kProductName) + " " + TARNWICK_VERSION);
      return 0;
    case CommandLine::Action::usage_error:
      return 2;
    case CommandLine::Action::run:
      break;
  }
  keep_freed_memory_for_reuse();
  ApplicationSettings settings = compiled_settings(embedded_assets());
  settings.page_runtime = load_asset(embedded_runtime(), kRuntimeKey).value_or("");
  open_windows_at(settings, line.start_paths);
  settings.command_handler = dispatch_command;
  settings.service = line.service;
  const RunError failure = run_application(std::move(settings), automation_requested(argc, argv));
  write_error_line(std::string(kRunFailedMessage) + ": " + failure.description);
  flush_and_exit(101);
}
