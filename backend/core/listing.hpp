#pragma once

#include <cstdint>
#include <optional>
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

/// Whether a listing reads each entry's size, time and type, or only what it is.
enum class ListingDetail { kinds, details };

/// Lists the directory at `path`, in the order the system reads it. Only opening the directory
/// and reading its next entry fail the listing; an entry that cannot be examined is a row all
/// the same, of kind unknown when what it is cannot be told, its details null. With
/// ListingDetail::kinds the records' details stay null and only links are examined. Once
/// `stop` is set the reading ends at the next entry with ECANCELED.
Result<OpenDirReturn, OsError> open_dir(const std::string& path, const StopFlag* stop = nullptr,
                                        ListingDetail detail = ListingDetail::details);

/// How many entries a folder holds, "." and ".." aside, and how many of them are dot files.
struct EntryCount {
  std::uint64_t entries = 0;
  std::uint64_t dot_files = 0;
};

/// Counts the entries of the folder at `path`; nothing when it cannot be read to its end.
std::optional<EntryCount> count_entries(const std::string& path);

/// The room of a file system: bytes free to the user and its whole size in bytes.
struct FileSystemSpace {
  std::uint64_t free = 0;
  std::uint64_t size = 0;
};

/// The room of the file system holding the folder at `path`.
Result<FileSystemSpace, OsError> file_system_space(const std::string& path);

/// The effective user as the user database describes it.
struct LoginUser {
  std::string name;  // "unknown" when it cannot be had as UTF-8
  std::string home;  // empty when the database gives none
};

/// The login name and home directory of the effective user.
LoginUser login_user();

}  // namespace tarnwick
