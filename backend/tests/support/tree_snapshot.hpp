// What a tree holds, entry by entry, to show that an operation changed nothing it should not.
#pragma once

#include <map>
#include <string>

namespace tarnwick::testing {

/// Each entry below a folder by its path relative to the folder: its kind, permissions, and
/// the hash of its content (a file), its target (a link) or nothing (a folder). Links are
/// never followed; an unreadable entry says so.
using TreeSnapshot = std::map<std::string, std::string>;

/// The snapshot of everything below `root` (the root itself not included).
TreeSnapshot snapshot_tree(const std::string& root);

/// The file's whole content.
std::string read_file(const std::string& path);

/// Whether `path` exists (a link counts, whatever it points to).
bool exists(const std::string& path);

}  // namespace tarnwick::testing
