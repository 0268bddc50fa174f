#pragma once

#include <string>
#include <string_view>

#include "main/command_result.hpp"

namespace tarnwick {

/// The program that opens a file with the desktop's default application.
std::string_view launcher_program();

/// The launcher's single argument for a path: unchanged, except that a path beginning with "-"
/// gets "./" in front so the launcher cannot take it for an option.
std::string launcher_argument(std::string_view path);

/// Runs the launcher on `path`, waits for it and answers "Successfully opened file" whatever its
/// exit status; fails only when it cannot be started or waited for.
CommandResult<std::string> open_file(const std::string& path);

}  // namespace tarnwick
