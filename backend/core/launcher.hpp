// Opening a file with the desktop's launcher (xdg-open).
#pragma once

#include <string>

#include "core/errors.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// Runs the desktop's launcher (xdg-open) on `path`, waits for it and answers "Successfully
/// opened file" when it exits with status 0; fails when it cannot be started or waited for, or
/// when it exits otherwise or is killed (with the start of its error output; nothing it writes
/// reaches ours). A path beginning with "-" gets "./" in front so the launcher cannot take it
/// for an option.
Result<std::string, OpenFileError> open_file(const std::string& path);

}  // namespace tarnwick
