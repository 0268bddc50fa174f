#include "core/directory.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string_view>

#include "util/file_descriptor.hpp"

namespace tarnwick {

namespace {

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A path made usable by the *at calls, resolved as the system resolves any path (links
// followed). The system refuses a path of PATH_MAX bytes or more in one call; those are opened
// piece by piece instead.
class AnchoredPath {
 public:
  explicit AnchoredPath(const std::string& path) {
    std::size_t start = 0;
    while (path.size() - start >= PATH_MAX) {
      const std::size_t slash = path.rfind('/', start + PATH_MAX - 2);
      if (slash == std::string::npos || slash < start) {
        error_number_ = ENAMETOOLONG;
        return;
      }
      const std::string piece = path.substr(start, slash - start + 1);
      const int next = openat(directory(), piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) {
        error_number_ = errno;
        return;
      }
      directory_.reset(next);
      start = slash + 1;
    }
    rest_ = path.substr(start);
    if (rest_.empty() && start > 0) rest_.push_back('.');  // the directory itself
  }

  // Zero when the path could be anchored, else the failure's error number.
  int error_number() const { return error_number_; }
  // The directory the rest is relative to: AT_FDCWD for a path short enough as it is.
  int directory() const { return directory_.valid() ? directory_.get() : AT_FDCWD; }
  const char* rest() const { return rest_.c_str(); }

 private:
  FileDescriptor directory_;
  std::string rest_;
  int error_number_ = 0;
};

constexpr int kOpenDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kPassThroughFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A name that could not be opened as a directory because it is a link says so: ELOOP, as the
// kernel's own refusal of a link on the way does, rather than "not a directory".
int link_refusal(int parent, const char* name, int error_number) {
  struct stat status;
  if (error_number == ENOTDIR && fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(status.st_mode)) {
    return ELOOP;
  }
  return error_number;
}

// openat of the one name `name` in `parent` with `flags`, never through a link.
int open_name(int parent, const char* name, int flags) {
  const int opened = openat(parent, name, flags | O_NOFOLLOW);
  if (opened < 0) errno = link_refusal(parent, name, errno);
  return opened;
}

// Whether openat2 can be used; cleared for good when the kernel lacks it or a seccomp filter
// refuses it.
std::atomic<bool> kernel_resolution{true};

// openat2 beneath `directory` without links; -1 with errno set on failure.
int open_beneath_by_kernel(int directory, const std::string& path, int flags) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  for (int attempt = 0;; ++attempt) {
    const long opened = syscall(SYS_openat2, directory, path.c_str(), &how, sizeof how);
    // EAGAIN: a rename elsewhere raced with the lookup; worth another try or two.
    if (opened >= 0 || errno != EAGAIN || attempt == 2) return static_cast<int>(opened);
  }
#else
  (void)directory;
  (void)path;
  (void)flags;
  errno = ENOSYS;
  return -1;
#endif
}

// Opens `relative` beneath `root` with `flags` (the names before the last opened with
// kPassThroughFlags) through openat2, in pieces shorter than PATH_MAX; -1 with errno set.
int open_relative_by_kernel(int root, std::string_view relative, int flags) {
  FileDescriptor through;
  int at = root;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = relative.size();
    if (end - start >= PATH_MAX) {
      end = relative.rfind('/', start + PATH_MAX - 2);
      if (end == std::string_view::npos || end <= start) {
        errno = ENAMETOOLONG;
        return -1;
      }
    }
    const bool last = end == relative.size();
    const int opened = open_beneath_by_kernel(at, std::string(relative.substr(start, end - start)),
                                              last ? flags : kPassThroughFlags);
    if (opened < 0 || last) return opened;
    through.reset(opened);
    at = opened;
    start = end + 1;
  }
}

// Opens `relative` beneath `root` one name at a time with openat and O_NOFOLLOW; "." and empty
// names stay where they are, ".." is refused. -1 with errno set.
int open_relative_by_name(int root, std::string_view relative, int flags) {
  FileDescriptor through;
  int at = root;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', start);
    const bool last = slash == std::string_view::npos;
    const std::string name(relative.substr(start, last ? std::string_view::npos : slash - start));
    if (name == "..") {
      errno = EXDEV;
      return -1;
    }
    const char* step = name.empty() ? "." : name.c_str();
    const int opened = open_name(at, step, last ? flags : kPassThroughFlags);
    if (opened < 0 || last) return opened;
    through.reset(opened);
    at = opened;
    start = slash + 1;
  }
}

}  // namespace

Result<Directory, int> Directory::adopt(int descriptor) {
  if (descriptor < 0) return Result<Directory, int>::failure(errno);
  FileDescriptor owned(descriptor);
  DIR* stream = fdopendir(owned.get());
  if (stream == nullptr) return Result<Directory, int>::failure(errno);
  owned.release();  // the stream owns it now
  return Result<Directory, int>::success(Directory(stream));
}

Result<Directory, int> Directory::open(int parent, const char* name, int flags) {
  return adopt(openat(parent, name, flags));
}

Result<Directory, int> Directory::open_path(const std::string& path) {
  const AnchoredPath anchored(path);
  if (anchored.error_number() != 0) return Result<Directory, int>::failure(anchored.error_number());
  return open(anchored.directory(), anchored.rest(), kOpenDirectoryFlags);
}

Result<Directory, int> Directory::open_entry(int parent, const char* name) {
  return adopt(open_name(parent, name, kOpenDirectoryFlags));
}

namespace {

// Opens `relative` beneath `root` with `flags`, by the kernel where it can, else name by name;
// -1 with errno set.
int open_relative(int root, std::string_view relative, int flags, BeneathResolution resolution) {
  if (resolution == BeneathResolution::automatic && kernel_resolution.load()) {
    const int opened = open_relative_by_kernel(root, relative, flags);
    if (opened >= 0 || (errno != ENOSYS && errno != EPERM && errno != EAGAIN)) return opened;
    // Still racing with renames elsewhere, the kernel gives up; name by name needs no retry.
    if (errno != EAGAIN) kernel_resolution.store(false);
  }
  return open_relative_by_name(root, relative, flags);
}

}  // namespace

Result<Directory, int> Directory::open_beneath(int root, std::string_view relative,
                                               BeneathResolution resolution) {
  return adopt(open_relative(root, relative, kOpenDirectoryFlags, resolution));
}

Result<FileDescriptor, int> open_path_beneath(int root, std::string_view relative,
                                              BeneathResolution resolution) {
  FileDescriptor opened(open_relative(root, relative, kPassThroughFlags, resolution));
  if (!opened.valid()) return Result<FileDescriptor, int>::failure(errno);
  return Result<FileDescriptor, int>::success(std::move(opened));
}

DirectoryRead Directory::read(DirectoryEntry& entry, int& error_number) {
  for (;;) {
    errno = 0;
    const dirent* read = readdir(stream_.get());
    if (read == nullptr) {
      error_number = errno;
      return error_number != 0 ? DirectoryRead::failure : DirectoryRead::end;
    }
    if (is_dot_or_dot_dot(read->d_name)) continue;
    entry.name = read->d_name;
    entry.kind = DTTOIF(read->d_type);  // 0 when the file system did not say
    entry.kind_error = 0;
    if (entry.kind == 0) {
      struct stat status;
      if (fstatat(descriptor(), read->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.kind = status.st_mode & S_IFMT;
      } else {
        entry.kind_error = errno;
      }
    }
    return DirectoryRead::entry;
  }
}

Result<FileDescriptor, int> open_directory_path(const std::string& path) {
  const AnchoredPath anchored(path);
  if (anchored.error_number() != 0) {
    return Result<FileDescriptor, int>::failure(anchored.error_number());
  }
  FileDescriptor opened(openat(anchored.directory(), anchored.rest(), kPassThroughFlags));
  if (!opened.valid()) return Result<FileDescriptor, int>::failure(errno);
  return Result<FileDescriptor, int>::success(std::move(opened));
}

namespace {

EntryStatus status_at(int directory, const char* name, StatusDetail detail) {
  const unsigned mask = detail == StatusDetail::details
                            ? STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME
                            : STATX_TYPE | STATX_MODE;
  struct statx status;
  EntryStatus examined;
  if (statx(directory, name, AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT, mask, &status) != 0) {
    examined.error = errno;
    return examined;
  }
  if ((status.stx_mask & STATX_TYPE) != 0) examined.kind = status.stx_mode & S_IFMT;
  if ((status.stx_mask & STATX_MODE) != 0) examined.permissions = status.stx_mode & ~S_IFMT;
  if (detail == StatusDetail::details) {
    if ((status.stx_mask & STATX_SIZE) != 0) examined.size = status.stx_size;
    if ((status.stx_mask & STATX_MTIME) != 0) {
      examined.modified_ms = static_cast<std::int64_t>(status.stx_mtime.tv_sec) * 1000 +
                             static_cast<std::int64_t>(status.stx_mtime.tv_nsec / 1000000);
    }
  }
  return examined;
}

}  // namespace

EntryStatus examine_entry(int directory, const char* name, StatusDetail detail) {
  return status_at(directory, name, detail);
}

EntryStatus examine_path(const std::string& path, StatusDetail detail) {
  const AnchoredPath anchored(path);
  if (anchored.error_number() != 0) {
    EntryStatus examined;
    examined.error = anchored.error_number();
    return examined;
  }
  return status_at(anchored.directory(), anchored.rest(), detail);
}

EntryKind classify_entry(mode_t own_kind, const EntryStatus& status) {
  switch (status.kind != 0 ? status.kind : own_kind & S_IFMT) {
    case S_IFREG:
      return EntryKind::file;
    case S_IFDIR:
      return EntryKind::dir;
    default:
      return EntryKind::unknown;
  }
}

int status_of_path(const std::string& path, int flags, struct stat& status) {
  const AnchoredPath anchored(path);
  if (anchored.error_number() != 0) return anchored.error_number();
  return fstatat(anchored.directory(), anchored.rest(), &status, flags) == 0 ? 0 : errno;
}

}  // namespace tarnwick
