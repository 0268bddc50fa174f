// The Trash as a place to look into: the trash folders of the home and of every mounted volume,
// the items they hold with where each came from and when it was thrown away, and deleting
// items for good.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_operations.hpp"
#include "core/records.hpp"

namespace tarnwick {

/// The address that names the Trash place where a folder could be given ("tarnwick trash:///").
inline constexpr std::string_view kTrashAddress = "trash:///";

/// What a .trashinfo file says: the Path= value, decoded (absolute, or relative to the volume's
/// top), and the DeletionDate= value in milliseconds since 1970; each nothing when missing or
/// unreadable.
struct TrashInfo {
  std::optional<std::string> path;
  std::optional<std::int64_t> deleted_ms;
};

/// Reads a .trashinfo file's text: the keys of its "[Trash Info]" group, the first of each kind
/// kept, blanks around "=" and a line's "\r" ignored.
TrashInfo parse_trash_info(std::string_view text);

/// A DeletionDate= value, "YYYY-MM-DDThh:mm:ss" in local time, in milliseconds since 1970;
/// nothing when it is not exactly that form or names no real time.
std::optional<std::int64_t> parse_deletion_date(std::string_view text);

/// One trash folder, holding files/ and info/.
struct TrashPlace {
  std::string path;
  std::string top;  // the volume's top for relative Path= values; empty for the home trash
};

/// The trash folders that exist: `home_trash`, then for each folder of `volume_tops` the
/// folder TOP/.Trash/UID (when TOP/.Trash is a real folder with the sticky bit, not a link) and
/// TOP/.Trash-UID, each only when it is a real folder of this user; none twice.
std::vector<TrashPlace> trash_places(const std::string& home_trash,
                                     const std::vector<std::string>& volume_tops);

/// The folders where the mounted file systems start, from /proc/self/mountinfo (automounter
/// placeholders left out, so that nothing gets mounted by looking).
std::vector<std::string> mounted_volume_tops();

/// The trash folders of this user on this computer: the home trash and those of the mounted
/// volumes.
std::vector<TrashPlace> current_trash_places();

/// The folder of `places` whose item `trashed_path` is (TRASH/files/NAME, NAME neither "." nor
/// ".." nor empty), or none.
const TrashPlace* place_holding(const std::string& trashed_path,
                                const std::vector<TrashPlace>& places);

/// One item of a trash: its row (path: TRASH/files/NAME), where it was and when it was
/// trashed; the last two nothing when its info file is missing or broken.
struct TrashItem {
  FileData record;
  std::optional<std::string> original_path;
  std::optional<std::int64_t> deleted_ms;
};

/// The items of every folder of `places`, each trash in its own reading order; a trash that
/// cannot be read gives none.
std::vector<TrashItem> list_trash_items(const std::vector<TrashPlace>& places);

/// How many items the folders of `places` hold.
std::uint64_t count_trash_items(const std::vector<TrashPlace>& places);

/// The JSON of one item: the listing's record with "original_path" (text or null) and
/// "deleted" (milliseconds since 1970 or null) added.
std::string trash_item_json(const TrashItem& item);

/// Deletes the trash item at `trashed_path` for good, as delete_entry() does, then its info
/// file once nothing of the item is left. Refused (not_in_trash) when the path is not
/// TRASH/files/NAME of one of `places`. Failures are added to `failures`; true when it is gone.
bool delete_trash_item(const std::string& trashed_path, const std::vector<TrashPlace>& places,
                       std::vector<EntryFailure>& failures);

/// The paths of the items the folders of `places` hold (TRASH/files/NAME).
std::vector<std::string> trash_item_paths(const std::vector<TrashPlace>& places);

/// Removes each info file of `places` whose item is gone (what is left after emptying, or
/// after another program removed an item without its info).
void remove_orphan_trash_info(const std::vector<TrashPlace>& places);

}  // namespace tarnwick
