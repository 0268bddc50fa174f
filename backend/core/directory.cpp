#include "core/directory.hpp"

#include <fcntl.h>

#include <cerrno>
#include <climits>

#include "util/file_descriptor.hpp"

namespace tarnwick {

namespace {

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A path made usable by the *at calls. The system refuses a path of PATH_MAX bytes or more in
// one call, but a deep walk builds such paths; those are opened piece by piece instead.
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

}  // namespace

Result<Directory, int> Directory::open(int parent, const char* name, int flags) {
  FileDescriptor descriptor(openat(parent, name, flags));
  if (!descriptor.valid()) return Result<Directory, int>::failure(errno);
  DIR* stream = fdopendir(descriptor.get());
  if (stream == nullptr) return Result<Directory, int>::failure(errno);
  descriptor.release();  // the stream owns it now
  return Result<Directory, int>::success(Directory(stream));
}

Result<Directory, int> Directory::open_path(const std::string& path, int flags) {
  const AnchoredPath anchored(path);
  if (anchored.error_number() != 0) {
    return Result<Directory, int>::failure(anchored.error_number());
  }
  return open(anchored.directory(), anchored.rest(), flags);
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

int status_of_path(const std::string& path, int flags, struct stat& status) {
  const AnchoredPath anchored(path);
  if (anchored.error_number() != 0) return anchored.error_number();
  return fstatat(anchored.directory(), anchored.rest(), &status, flags) == 0 ? 0 : errno;
}

}  // namespace tarnwick
