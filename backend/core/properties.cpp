// The Properties of one entry: its own status read by lstat, owner and group names, a link's
// target, the permission change, and the count of what a folder holds.
#include "core/properties.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "core/content_types.hpp"
#include "core/directory.hpp"
#include "core/walk.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

std::int64_t milliseconds(const struct timespec& time) {
  // The seconds are widened before the multiplication, and the part below a millisecond is
  // dropped: 1 s and 999999999 ns give 1999.
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

std::optional<std::string> user_name(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // An unknown uid is no error to getpwuid_r: it returns 0 and leaves `found` null, so both are
  // tested. A record too large for the buffer also ends here, as no name.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  // pw_name points into `buffer`, which goes at the return, so the text is copied out.
  return std::string(found->pw_name);
}

std::optional<std::string> group_name(gid_t gid) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  // Works as in user_name: no group and a failed lookup both give nothing, and the name is copied
  // out of the buffer.
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  return std::string(found->gr_name);
}

// The MIME type of what an entry itself is, named `name`.
std::string own_mime(mode_t kind, std::string_view name) {
  switch (kind & S_IFMT) {
    case S_IFDIR:
      return "inode/directory";
    case S_IFLNK:
      return "inode/symlink";
    case S_IFREG:
      // Only a regular file is judged by its name; a folder called "a.txt" stays
      // "inode/directory".
      return guess_mime_type(name);
    case S_IFCHR:
      return "inode/chardevice";
    case S_IFBLK:
      return "inode/blockdevice";
    case S_IFIFO:
      return "inode/fifo";
    case S_IFSOCK:
      return "inode/socket";
    default:
      return "application/octet-stream";
  }
}

PropertiesKind kind_of(mode_t kind) {
  switch (kind & S_IFMT) {
    case S_IFREG:
      return PropertiesKind::file;
    case S_IFDIR:
      return PropertiesKind::folder;
    case S_IFLNK:
      return PropertiesKind::link;
    default:
      return PropertiesKind::other;
  }
}

std::string_view kind_text(PropertiesKind kind) {
  switch (kind) {
    case PropertiesKind::file:
      return "file";
    case PropertiesKind::folder:
      return "folder";
    case PropertiesKind::link:
      return "link";
    case PropertiesKind::other:
      break;
  }
  return "other";
}

// A path without the trailing "/" that names no further entry ("/a/b/" is "/a/b").
std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string optional_json(const std::optional<std::string>& text) {
  return text ? json_string(*text) : std::string("null");
}

// Counts each entry below the start.
class Counter : public WalkVisitor {
 public:
  // An `every` of 0 becomes 1, since visit_entry divides by it. `progress` is kept by reference
  // and `stop` as a pointer, so both must outlive the counter.
  Counter(const std::atomic<bool>* stop, const std::function<void(const FolderMeasure&)>& progress,
          std::uint64_t every)
      : stop_(stop), progress_(progress), every_(every == 0 ? 1 : every) {}

  EntryFilter filter(const WalkEntry&) override { return EntryFilter::produce; }

  WalkStep visit_entry(const WalkEntry& entry) override {
    // Asked before anything is counted, so the entry at which the walk stops is not in the totals.
    if (stopped()) return WalkStep::stop;
    // Depth 0 is the measured folder itself, which is not part of what it holds.
    if (entry.depth == 0) return WalkStep::proceed;
    ++measure.items;
    const mode_t kind = entry.kind & S_IFMT;
    if (kind == S_IFDIR) ++measure.folders;
    if (kind == S_IFREG) {
      // Counted before its status is read, so a file whose status fails is in both `files` and
      // `unreadable`.
      ++measure.files;
      // Its own status, never a link's target: the entry read as a regular file is measured
      // relative to its folder by its own name.
      const int parent = entry.parent != nullptr ? entry.parent->descriptor() : -1;
      const std::string name(entry.name);
      struct stat status {};
      if (parent >= 0 && fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        // The entry may have been replaced since the walk saw it; if it is no longer a regular
        // file, it adds no bytes.
        if (S_ISREG(status.st_mode)) measure.bytes += static_cast<std::uint64_t>(status.st_size);
      } else {
        ++measure.unreadable;
      }
    }
    // Comes after the sizes are added, so a report includes the current entry. With 2000, reports
    // come at 2000, 4000 and so on; the final total is only in the result of measure_folder.
    if (measure.items % every_ == 0) progress_(measure);
    return WalkStep::proceed;
  }

  WalkStep visit_error(const OsError&) override {
    // One unreadable place is noted and the walk goes on, so it does not cost the rest of the
    // count.
    ++measure.unreadable;
    return stopped() ? WalkStep::stop : WalkStep::proceed;
  }

  FolderMeasure measure;

 private:
  // A null `stop` means that the count cannot be cancelled.
  bool stopped() const { return stop_ != nullptr && stop_->load(); }

  const std::atomic<bool>* stop_;
  const std::function<void(const FolderMeasure&)>& progress_;
  std::uint64_t every_;
};

}  // namespace

Result<EntryProperties, OsError> read_properties(const std::string& given) {
  using Read = Result<EntryProperties, OsError>;
  // A trailing "/" would make the system follow a link to its folder, so it goes before the status
  // is read.
  const std::string path = trimmed(given);
  struct stat status {};
  if (const int error = status_of_path(path, AT_SYMLINK_NOFOLLOW, status); error != 0) {
    return Read::failure(OsError{Operation::read_properties, path, error});
  }
  EntryProperties properties;
  properties.path = path;
  const auto slash = path.rfind('/');
  // The root needs its own case: cutting "/" after its last slash would leave an empty name.
  if (path == "/") {
    properties.name = "/";
  } else if (slash == std::string::npos) {
    properties.name = path;
  } else {
    properties.name = path.substr(slash + 1);
    // For "/a" the slash is at 0 and the part before it is empty, so the folder is written out as
    // "/".
    properties.folder = slash == 0 ? "/" : path.substr(0, slash);
  }
  properties.kind = kind_of(status.st_mode);
  // Needs `name` filled in above, as a regular file's type is guessed from it.
  properties.mime = own_mime(status.st_mode, properties.name);
  properties.description = mime_description(properties.mime);
  properties.size = static_cast<std::uint64_t>(status.st_size);
  properties.modified_ms = milliseconds(status.st_mtim);
  properties.accessed_ms = milliseconds(status.st_atim);
  properties.uid = status.st_uid;
  properties.gid = status.st_gid;
  properties.owner = user_name(status.st_uid);
  properties.group = group_name(status.st_gid);
  // Drops the file type bits: 0100644 becomes 0644.
  properties.mode = status.st_mode & 07777;
  if (properties.kind == PropertiesKind::link) {
    // A link's size is normally the length of its target, but some file systems, such as /proc,
    // report 0; 255 is then the first guess. The extra byte lets a complete target leave room: 10
    // bytes are read into 11.
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) +
                             1);
    for (;;) {
      const ssize_t length = readlink(path.c_str(), target.data(), target.size());
      // An unreadable target leaves `link_target` empty, and the other properties are still given.
      if (length < 0) break;
      if (static_cast<std::size_t>(length) < target.size()) {
        properties.link_target = std::string(target.data(), static_cast<std::size_t>(length));
        break;
      }
      // readlink cuts a long target without saying so, and a full buffer may be such a cut, so it
      // is read again with twice the room.
      target.resize(target.size() * 2);
    }
    struct stat reached {};
    // Flag 0 follows the link; only success counts, and the status reached is not used.
    properties.target_exists = status_of_path(path, 0, reached) == 0;
  }
  // Must come after `kind` and `uid` are set, since the answer is taken from them.
  properties.editable = permissions_editable(properties, geteuid());
  return Read::success(std::move(properties));
}

bool permissions_editable(const EntryProperties& properties, uid_t user) {
  // Ownership alone decides: user 0 gets no exception for entries of others.
  return properties.kind != PropertiesKind::link && properties.uid == user;
}

std::optional<mode_t> permission_mode(std::int64_t mode) {
  // The range is checked on the 64-bit value, before the cast could drop high bits: 07777 passes,
  // 010000 does not.
  if (mode < 0 || mode > 07777) return std::nullopt;
  return static_cast<mode_t>(mode);
}

Result<EntryProperties, OsError> set_permissions(const std::string& given, mode_t mode) {
  const std::string path = trimmed(given);
  // Never through a link: the system refuses a link itself (EOPNOTSUPP) rather than follow it.
  if (fchmodat(AT_FDCWD, path.c_str(), mode & 07777, AT_SYMLINK_NOFOLLOW) != 0) {
    return Result<EntryProperties, OsError>::failure(
        OsError{Operation::set_permissions, path, errno});
  }
  // Read again rather than assumed, because the system may drop bits it was asked to set, such as
  // set-gid for a group the user is not in.
  return read_properties(path);
}

Result<FolderMeasure, OsError> measure_folder(
    const std::string& path, const std::atomic<bool>* stop,
    const std::function<void(const FolderMeasure&)>& progress, std::uint64_t progress_every) {
  using Measured = Result<FolderMeasure, OsError>;
  struct stat status {};
  if (const int error = status_of_path(path, AT_SYMLINK_NOFOLLOW, status); error != 0) {
    return Measured::failure(OsError{Operation::measure_folder, path, error});
  }
  // The status is the entry's own, so a link to a folder is refused with ENOTDIR as well.
  if (!S_ISDIR(status.st_mode)) {
    return Measured::failure(OsError{Operation::measure_folder, path, ENOTDIR});
  }
  Counter counter(stop, progress, progress_every);
  if (auto failure = walk_directory_tree(path, counter)) {
    // A walk that fails before counting anything is a failure of the folder; once something is
    // counted, the partial count is given as a success.
    if (counter.measure.items == 0) {
      return Measured::failure(OsError{Operation::measure_folder, path, failure->error_number});
    }
  }
  return Measured::success(counter.measure);
}

std::string properties_json(const EntryProperties& p) {
  std::string json =
      "{\"path\":" + json_string(p.path) + ",\"name\":" + json_string(p.name) +
      ",\"folder\":" + json_string(p.folder) + ",\"kind\":" + json_string(kind_text(p.kind)) +
      ",\"mime\":" + json_string(p.mime) + ",\"description\":" + json_string(p.description) +
      ",\"size\":" + std::to_string(p.size) + ",\"modified_ms\":" + std::to_string(p.modified_ms) +
      ",\"accessed_ms\":" + std::to_string(p.accessed_ms) + ",\"uid\":" + std::to_string(p.uid) +
      ",\"gid\":" + std::to_string(p.gid) + ",\"owner\":" + optional_json(p.owner) +
      ",\"group\":" + optional_json(p.group) + ",\"mode\":" + std::to_string(p.mode) +
      ",\"editable\":" + (p.editable ? "true" : "false") +
      ",\"link_target\":" + optional_json(p.link_target) +
      ",\"target_exists\":" + (p.target_exists ? "true" : "false") + "}";
  return json;
}

std::string measure_json(const FolderMeasure& m) {
  // Left without braces so that a caller can put its own members around these, as start_measure
  // does with "jobId" and "cancelled".
  return "\"items\":" + std::to_string(m.items) + ",\"files\":" + std::to_string(m.files) +
         ",\"folders\":" + std::to_string(m.folders) + ",\"bytes\":" + std::to_string(m.bytes) +
         ",\"unreadable\":" + std::to_string(m.unreadable);
}

}  // namespace tarnwick
