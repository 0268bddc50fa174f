// What the Properties dialog shows of one entry, the permission change it offers, and the
// count of a folder's contents behind it: read without following links.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// What an entry itself is (a link is a link, never what it points to).
enum class PropertiesKind { file, folder, link, other };

/// Everything the Properties dialog shows of one entry, from its own status (lstat).
struct EntryProperties {
  std::string path;
  std::string name;    // the last name of the path ("/" for the root)
  std::string folder;  // the folder holding it ("" for the root)
  PropertiesKind kind = PropertiesKind::other;
  std::string mime;         // "inode/directory", "inode/symlink", or the type the name suggests
  std::string description;  // the MIME type's description for people
  std::uint64_t size = 0;   // its own size in bytes
  std::int64_t modified_ms = 0;
  std::int64_t accessed_ms = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::optional<std::string> owner;        // the user's name; nothing when the number has none
  std::optional<std::string> group;        // the group's name; nothing when the number has none
  mode_t mode = 0;                         // the permission bits, 07777 at most
  bool editable = false;                   // whether this user may change the permissions here
  std::optional<std::string> link_target;  // a link's target text
  bool target_exists = false;              // whether a link's target can be reached
};

/// Reads the properties of `path` by lstat: a link is described as a link, and followed only
/// to say whether its target exists.
Result<EntryProperties, OsError> read_properties(const std::string& path);

/// Whether `properties` may be changed by the user `user`: they own the entry and it is not a
/// link.
bool permissions_editable(const EntryProperties& properties, uid_t user);

/// The mode a "set_permissions" call asks for, or nothing when `mode` is not a whole number of
/// at most 07777 (the permission, set-id and sticky bits).
std::optional<mode_t> permission_mode(std::int64_t mode);

/// Sets the permission bits of `path` to `mode` without following a link (a link is refused
/// with the system's EOPNOTSUPP) and gives what the disk then holds.
Result<EntryProperties, OsError> set_permissions(const std::string& path, mode_t mode);

/// What a folder holds below it, counted so far.
struct FolderMeasure {
  std::uint64_t items = 0;       // files, folders, links and other entries below the folder
  std::uint64_t files = 0;       // regular files among them
  std::uint64_t folders = 0;     // folders among them
  std::uint64_t bytes = 0;       // the regular files' sizes added up
  std::uint64_t unreadable = 0;  // entries or folders that could not be examined or read
};

/// Counts everything below the folder `path` without following links, calling `progress` with
/// the count so far now and then (every `progress_every` entries) and stopping early when
/// `stop` is set. Gives the failure when the folder itself cannot be read.
Result<FolderMeasure, OsError> measure_folder(
    const std::string& path, const std::atomic<bool>* stop,
    const std::function<void(const FolderMeasure&)>& progress, std::uint64_t progress_every = 2000);

/// The JSON object the page receives for `properties`: {"path", "name", "folder", "kind",
/// "mime", "description", "size", "modified_ms", "accessed_ms", "uid", "gid", "owner",
/// "group", "mode", "editable", "link_target", "target_exists"}.
std::string properties_json(const EntryProperties& properties);

/// The JSON members of a count, without braces: "items", "files", "folders", "bytes",
/// "unreadable".
std::string measure_json(const FolderMeasure& measure);

}  // namespace tarnwick
