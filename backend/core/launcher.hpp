#pragma once

#include <string>

#include "core/errors.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// Runs the desktop's launcher (xdg-open) on `path`, waits for it and answers "Successfully
/// opened file" whatever its exit status; fails only when it cannot be started or waited for.
/// A path beginning with "-" gets "./" in front so the launcher cannot take it for an option.
Result<std::string, OsError> open_file(const std::string& path);

}  // namespace tarnwick
