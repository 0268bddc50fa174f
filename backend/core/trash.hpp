// Moving entries to the desktop's trash, where other file managers see and restore them, and
// back again: the home trash for the home's volume, a trash at the top of any other volume.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// Where an entry went in a trash.
struct TrashedEntry {
  std::string original_path;  // where it was
  std::string trashed_path;   // where it is now: TRASH/files/NAME
  std::string info_path;      // its TRASH/info/NAME.trashinfo
};

/// The home trash: $XDG_DATA_HOME/Trash, or $HOME/.local/share/Trash when that is unset or not
/// absolute.
std::string home_trash_path();

/// Makes the folder `path` and any missing parent, each private to the user; 0 or the error.
int make_private_folders(const std::string& path);

/// Percent-encodes `path` for a .trashinfo file: every byte but ASCII letters, digits, "/",
/// "-", ".", "_" and "~" becomes "%XX".
std::string encode_trash_path(std::string_view path);

/// The bytes `encoded` stands for, or nothing when a "%" is not followed by two hex digits.
std::optional<std::string> decode_trash_path(std::string_view encoded);

/// The content of a .trashinfo file for `path` (absolute, or relative to the volume's top)
/// deleted at `when`, local time:
/// "[Trash Info]\nPath=ENCODED\nDeletionDate=YYYY-MM-DDThh:mm:ss\n".
std::string trash_info_text(std::string_view path, std::time_t when);

/// The Path= value of a .trashinfo file's text, decoded; nothing when it has none.
std::optional<std::string> trash_info_path(std::string_view text);

/// Moves the entry at `path` (absolute, never followed if a link) to the trash of its volume:
/// the info file is created first, refusing to replace one (O_EXCL), then the entry is renamed
/// in, refusing to replace anything (RENAME_NOREPLACE); a taken name in the trash gets ".2",
/// ".3", ... A volume without a usable trash refuses with Refusal::no_trash.
Result<TrashedEntry, FileOpError> trash_entry(const std::string& path);

/// Moves the trashed entry at `trashed_path` (TRASH/files/NAME) back to the path its info file
/// names, refusing when that path is taken (RENAME_NOREPLACE), then removes the info file.
/// Gives the restored path.
Result<std::string, FileOpError> restore_entry(const std::string& trashed_path);

}  // namespace tarnwick
