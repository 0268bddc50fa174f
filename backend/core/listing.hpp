#pragma once

#include <string>

#include "core/errors.hpp"
#include "core/records.hpp"
#include "core/running_searches.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// Writes "user NAME on os OS" to standard output and lists the user's starting directory:
/// on this platform the home directory the user database gives. A non-empty `start` (an
/// absolute path given on the command line) is listed instead: a folder itself, or, for
/// anything else, the folder holding it with `focus` naming it. When `start` cannot be listed,
/// one line goes to standard error and the home directory is listed with `start_failure` set.
/// With `in_folder`, a folder too is shown in the folder holding it, focused. Once `stop` is
/// set the reading ends as open_dir()'s does.
Result<OpenDirReturn, OsError> open_root(const std::string& start = {},
                                         const StopFlag* stop = nullptr, bool in_folder = false);

/// Lists the directory at `path`, in the order the system reads it; all or nothing. Once
/// `stop` is set the reading ends at the next entry with ECANCELED.
Result<OpenDirReturn, OsError> open_dir(const std::string& path, const StopFlag* stop = nullptr);

/// The effective user as the user database describes it.
struct LoginUser {
  std::string name;  // "unknown" when it cannot be had as UTF-8
  std::string home;  // empty when the database gives none
};

/// The login name and home directory of the effective user.
LoginUser login_user();

}  // namespace tarnwick
