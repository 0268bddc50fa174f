#pragma once

#include <string>

#include "main/app_context.hpp"
#include "shell/automation.hpp"
#include "shell/bridge.hpp"

namespace tarnwick {

/// Whether the shell installs its standard application menu.
enum class StandardMenu { enabled, disabled };

/// The application set-up: what the shell is told before it runs.
struct ShellSetup {
  CommandHandler command_handler;  // the one handler of every command message
  StandardMenu standard_menu = StandardMenu::enabled;
};

/// The shell's default set-up: the standard menu, and a handler that handles no command.
ShellSetup default_shell_setup();

/// Why the application could not be built or started.
struct RunError {
  std::string description;
};

/// Builds the application from `context`, opens its windows and runs the event loop on the
/// calling (main) thread; the process ends with status 0 when the last window closes. Returns
/// only when the application cannot be built or started.
RunError run_application(ShellSetup setup, const AppContext& context, Automation automation);

/// The start of the line written to standard error when running fails.
inline constexpr std::string_view kRunFailedMessage = "failed to run the application";

}  // namespace tarnwick
