// What the program's arguments ask for: folders, files and file:// addresses to open a window
// on, or the help and version texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The program's reading of its command line.
struct CommandLine {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  std::vector<std::string> start_paths;  // absolute, one window each; none: one at home
  std::vector<std::string> messages;     // lines for standard error about refused arguments
  bool service = false;                  // started by the session bus: no window of its own
};

/// The option the session bus starts the program with: it then opens no window until asked.
inline constexpr std::string_view kServiceOption = "--gapplication-service";

/// Reads `arguments` (without the program's name): "--help", "--version" and
/// "--gapplication-service"; "--" ending the
/// options; an absolute path as it is, a relative one below `working_folder`; a "file://"
/// address of this machine percent-decoded into its path; "trash:///" as it is (the Trash
/// place). An address of any other scheme or
/// host, and an empty argument, are refused with a message and skipped; an unknown option is a
/// usage error. Arguments for which `is_switch` is true are left to whoever handles them.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                               std::string_view working_folder,
                               bool (*is_switch)(std::string_view));

/// The text "--help" prints.
std::string usage_text();

}  // namespace tarnwick
