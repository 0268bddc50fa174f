// The file operations that change one folder: a new folder, a rename, and deleting for good;
// each refuses in the system call itself to replace anything, and never follows a link.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "util/file_descriptor.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// An entry as the *at calls reach it: its folder held open and its own name, so that the
/// entry itself is never resolved through a link.
struct EntryPlace {
  FileDescriptor folder;  // O_PATH descriptor of the folder holding the entry
  std::string folder_path;
  std::string name;
};

/// The folder and name of the absolute path `path` ("/a/b" gives "/a" and "b"; trailing
/// slashes are ignored); fails with EINVAL for "/", a path that is not absolute or names "."
/// or "..", and with the error number of opening the folder.
Result<EntryPlace, int> place_of(const std::string& path);

/// The path of `name` in `folder`.
std::string join_path(const std::string& folder, const std::string& name);

/// Makes the folder `name` in the folder `parent`, refusing a name already taken (EEXIST) or
/// breaking a name rule; without a name, the first free one of "New folder", "New folder 2",
/// ... Gives the new folder's path.
Result<std::string, FileOpError> create_folder(const std::string& parent,
                                               const std::optional<std::string>& name);

/// Gives the entry at `path` the name `name` in its folder; a name taken by anything refuses
/// (EEXIST) in the rename itself, so nothing is ever replaced. Gives the new path.
Result<std::string, FileOpError> rename_entry(const std::string& path, const std::string& name);

/// One entry a multi-entry operation could not handle, and why.
struct EntryFailure {
  std::string path;
  FileOpError error;
};

/// Deletes the entry at `path` for good: a folder depth-first beneath held descriptors, links
/// removed and never followed. An entry that cannot be removed is added to `failures` (with
/// the folders holding it, which then cannot be removed) and the rest go on. True when all
/// of it is gone.
bool delete_entry(const std::string& path, std::vector<EntryFailure>& failures);

/// Deletes the entries of the folder open as `folder` (which is kept), as delete_entry() does;
/// `folder_path` names them in failures.
bool delete_contents(int folder, const std::string& folder_path,
                     std::vector<EntryFailure>& failures);

}  // namespace tarnwick
