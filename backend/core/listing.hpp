#pragma once

#include <string>

#include "core/errors.hpp"
#include "core/records.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// Writes "user NAME on os OS" to standard output and lists the user's starting directory.
Result<OpenDirReturn, OsError> open_root();

/// Lists the directory at `path`, in the order the system reads it; all or nothing.
Result<OpenDirReturn, OsError> open_dir(const std::string& path);

/// The login name of the effective user, or "unknown" when it cannot be had as UTF-8.
std::string login_name();

}  // namespace tarnwick
