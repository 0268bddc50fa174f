#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/records.hpp"
#include "util/file_descriptor.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// One entry of a directory other than "." and "..".
struct DirectoryEntry {
  std::string_view name;  // valid until the directory is read again or closed; NUL follows it
  mode_t kind = 0;        // its own S_IFMT type bits (links not followed); 0 when unknown
  int kind_error = 0;     // when the system did not say and lstat failed: why
};

/// What an entry finally is (a link followed to its end) and what could be read of it, from one
/// statx relative to the directory holding it.
struct EntryStatus {
  mode_t kind = 0;                    // the S_IFMT bits of what the entry finally is; 0 when unread
  mode_t permissions = 0;             // its permission bits, when `kind` is known
  std::optional<std::uint64_t> size;  // its size in bytes
  std::optional<std::int64_t> modified_ms;  // its modification time, milliseconds since 1970
  int error = 0;  // why nothing could be read: a dangling link, a vanished entry, permission
};

/// How much of an entry's status to read: its kind alone, or with its size and time too.
enum class StatusDetail { kind, details };

/// Examines the entry `name` of the open directory `directory` by one statx following links
/// (and never triggering an automount); no path text is built for it.
EntryStatus examine_entry(int directory, const char* name, StatusDetail detail);

/// Examines a path of any length the same way, for an entry named only by its path.
EntryStatus examine_path(const std::string& path, StatusDetail detail);

/// What an entry is for the page: from what it finally is when that could be read, else from
/// its own kind (`own_kind`, S_IFMT bits, links not followed), where a link whose target cannot
/// be read, and anything neither a regular file nor a directory, is unknown.
EntryKind classify_entry(mode_t own_kind, const EntryStatus& status);

/// How a path beneath a held directory is resolved, none of its names through a link.
enum class BeneathResolution {
  automatic,  // openat2 where the kernel has it and allows it, else name by name
  by_name,    // one openat with O_NOFOLLOW per name
};

/// What reading the next entry of a directory gave.
enum class DirectoryRead { entry, end, failure };

/// The one reader of directories: an open directory read entry by entry, each with its kind
/// (from the reading itself, or from an lstat relative to the directory when the file system
/// does not say), closed when destroyed.
class Directory {
 public:
  /// Opens the directory `name` relative to the open directory `parent` (AT_FDCWD: the working
  /// directory) with openat `flags`, which must hold O_DIRECTORY; the error number on failure.
  static Result<Directory, int> open(int parent, const char* name, int flags);

  /// Opens the directory at `path`, of any length, following links as the system does; a path
  /// of PATH_MAX bytes or more, which the system refuses in one call, is opened piece by piece.
  static Result<Directory, int> open_path(const std::string& path);

  /// Opens the entry `name` of the open directory `parent` as a directory, never through a
  /// link: an entry that is a link fails with ELOOP.
  static Result<Directory, int> open_entry(int parent, const char* name);

  /// Opens the directory at `relative`, names joined by "/" and of any length, beneath the
  /// open directory `root`: no name on the way is resolved through a link (one that is a link
  /// fails with ELOOP) and ".." cannot lead out of `root`.
  static Result<Directory, int> open_beneath(
      int root, std::string_view relative,
      BeneathResolution resolution = BeneathResolution::automatic);

  /// Reads the next entry into `entry`; on failure `error_number` says why.
  DirectoryRead read(DirectoryEntry& entry, int& error_number);

  /// Examines an entry just read, relative to this directory, following a link.
  EntryStatus examine(const DirectoryEntry& entry, StatusDetail detail) const {
    return examine_entry(descriptor(), entry.name.data(), detail);
  }

  /// The open directory's descriptor, for opening and examining what is inside it.
  int descriptor() const { return dirfd(stream_.get()); }

 private:
  struct Closer {
    void operator()(DIR* stream) const { closedir(stream); }
  };
  explicit Directory(DIR* stream) : stream_(stream) {}
  // A directory read through `descriptor`, which it then owns; a negative one means the open
  // that gave it failed with errno.
  static Result<Directory, int> adopt(int descriptor);

  std::unique_ptr<DIR, Closer> stream_;
};

/// Opens the directory at `relative` beneath `root` as Directory::open_beneath does, as a
/// descriptor (O_PATH) to examine what is inside it rather than a stream to read.
Result<FileDescriptor, int> open_path_beneath(
    int root, std::string_view relative,
    BeneathResolution resolution = BeneathResolution::automatic);

/// Opens a directory by a path of any length, following links as the system does, as a
/// descriptor (O_PATH) to open and examine what is below it. A path of PATH_MAX bytes or more,
/// which the system refuses in one call, is opened piece by piece.
Result<FileDescriptor, int> open_directory_path(const std::string& path);

/// fstatat on a path of any length, with fstatat `flags`; 0 or the error number.
int status_of_path(const std::string& path, int flags, struct stat& status);

}  // namespace tarnwick
