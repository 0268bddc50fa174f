// The desktop trash: finding the trash folder of an entry's volume, moving the entry there with its
// info file, and restoring it from that record.
#include "core/trash.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "core/copy_job.hpp"
#include "core/directory.hpp"
#include "core/file_operations.hpp"

namespace tarnwick {

namespace {

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// A trash folder that can take entries of one volume.
struct TrashFolder {
  std::string path;  // the trash itself, holding files/ and info/
  std::string top;   // the volume's top for relative Path= values; empty: absolute ones
  dev_t device = 0;
};

// Whether `path` is a real folder (not a link) of this user, private to it.
bool is_own_folder(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

// The top of the volume holding the folder `physical` (a path without links), whose device is
// `device`: the highest folder on the way up still on that device.
std::string volume_top(std::string physical, dev_t device) {
  while (physical != "/") {
    const std::string parent = parent_of(physical);
    struct stat status;
    if (stat(parent.c_str(), &status) != 0 || status.st_dev != device) break;
    physical = parent;
  }
  return physical;
}

// The trash for an entry on `device` whose folder is `folder`: the home trash when it is on
// the same volume, else $top/.Trash/$UID (when $top/.Trash is a real folder with the sticky
// bit) or $top/.Trash-$UID, made when missing.
std::optional<TrashFolder> trash_for(const std::string& folder, dev_t device) {
  const std::string home = home_trash_path();
  struct stat status;
  if (make_private_folders(home) == 0 && stat(home.c_str(), &status) == 0 &&
      status.st_dev == device) {
    return TrashFolder{home, "", device};
  }
  std::unique_ptr<char, decltype(&free)> physical(realpath(folder.c_str(), nullptr), &free);
  if (!physical) return std::nullopt;
  const std::string top = volume_top(physical.get(), device);
  const std::string uid = std::to_string(geteuid());
  const std::string prefix = top == "/" ? "" : top;
  const std::string shared = prefix + "/.Trash";
  if (lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
      (status.st_mode & S_ISVTX) != 0) {
    const std::string own = shared + "/" + uid;
    if ((mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && is_own_folder(own) &&
        lstat(own.c_str(), &status) == 0 && status.st_dev == device) {
      return TrashFolder{own, top, device};
    }
  }
  const std::string own = prefix + "/.Trash-" + uid;
  if ((mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && is_own_folder(own) &&
      lstat(own.c_str(), &status) == 0 && status.st_dev == device) {
    return TrashFolder{own, top, device};
  }
  return std::nullopt;
}

bool is_unreserved(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '.' || byte == '_' ||
         byte == '~';
}

int hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// The name NAME takes in a trash on its `attempt`-th try (NAME, NAME.2, NAME.3, ...), short
// enough that its info file's name ("NAME.trashinfo") fits in a name.
std::string trash_name(const std::string& name, unsigned attempt) {
  const std::string suffix = attempt == 1 ? "" : "." + std::to_string(attempt);
  constexpr std::size_t kInfoSuffix = sizeof ".trashinfo" - 1;
  std::size_t room = NAME_MAX - kInfoSuffix - suffix.size();
  if (name.size() <= room) return name + suffix;
  while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
  return name.substr(0, room) + suffix;
}

// Makes the missing folders above `path` again, as ordinary folders of the user; 0 or the error.
int make_parent_folders(const std::string& path) {
  const std::string parent = parent_of(path);
  if (parent == path || parent == "/") return 0;
  if (mkdir(parent.c_str(), 0777) == 0 || errno == EEXIST) return 0;
  if (errno != ENOENT) return errno;
  if (const int failure = make_parent_folders(parent)) return failure;
  return mkdir(parent.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

// Moves the trashed entry `item` to `target` on another file system with a move job, which
// removes the item only once its copy is complete and flushed, and never replaces anything.
// The job keeps names, so an item trashed under another name first takes its old name inside
// the trash (refusing to replace anything there either); it gets its trash name back when the
// job does not move it.
std::optional<FileOpError> move_back_across(const EntryPlace& item, const EntryPlace& target,
                                            const std::string& original) {
  std::string name = item.name;
  if (name != target.name) {
    if (renameat2(item.folder.get(), name.c_str(), item.folder.get(), target.name.c_str(),
                  RENAME_NOREPLACE) != 0) {
      return OsError{Operation::restore, original, errno == EEXIST ? EXDEV : errno};
    }
    name = target.name;
  }
  const TransferReport report = run_transfer({TransferKind::move,
                                              {join_path(item.folder_path, name)},
                                              target.folder_path,
                                              ConflictChoice::skip,
                                              ConflictChoice::skip},
                                             {});
  std::optional<FileOpError> failure;
  if (report.stopped) {
    failure = *report.stopped;
  } else if (!report.failures.empty()) {
    failure = report.failures.front().error;
  } else if (report.done.empty()) {
    failure = OsError{Operation::restore, original, EEXIST};
  }
  if (failure && name != item.name) {
    renameat2(item.folder.get(), name.c_str(), item.folder.get(), item.name.c_str(),
              RENAME_NOREPLACE);
  }
  return failure;
}

}  // namespace

int make_private_folders(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return 0;
  if (errno != ENOENT) return errno;
  const std::string parent = parent_of(path);
  if (parent == path) return ENOENT;
  if (const int failure = make_private_folders(parent)) return failure;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

std::string home_trash_path() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/share/Trash";
}

std::string encode_trash_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char character : path) {
    const auto byte = static_cast<unsigned char>(character);
    if (is_unreserved(byte)) {
      encoded.push_back(character);
    } else {
      encoded += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return encoded;
}

std::optional<std::string> decode_trash_path(std::string_view encoded) {
  std::string decoded;
  for (std::size_t at = 0; at < encoded.size(); ++at) {
    if (encoded[at] != '%') {
      decoded.push_back(encoded[at]);
      continue;
    }
    if (at + 2 >= encoded.size()) return std::nullopt;
    const int high = hex_value(encoded[at + 1]);
    const int low = hex_value(encoded[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded.push_back(static_cast<char>(high * 16 + low));
    at += 2;
  }
  return decoded;
}

std::string trash_info_text(std::string_view path, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + encode_trash_path(path) + "\nDeletionDate=" + date + "\n";
}

std::optional<std::string> trash_info_path(std::string_view text) {
  bool in_group = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.front() == '[') {
      in_group = line == "[Trash Info]";
    } else if (in_group && line.substr(0, 5) == "Path=") {
      return decode_trash_path(line.substr(5));
    }
  }
  return std::nullopt;
}

Result<TrashedEntry, FileOpError> trash_entry(const std::string& path) {
  using Trashed = Result<TrashedEntry, FileOpError>;
  auto placed = place_of(path);
  if (!placed.ok()) return Trashed::failure(OsError{Operation::trash, path, placed.error()});
  const EntryPlace& place = placed.value();
  const std::string original = join_path(place.folder_path, place.name);
  struct stat status;
  if (fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return Trashed::failure(OsError{Operation::trash, original, errno});
  }
  const auto trash = trash_for(place.folder_path, status.st_dev);
  if (!trash) return Trashed::failure(FileRefusal{Refusal::no_trash, original});
  std::string recorded = original;
  if (!trash->top.empty()) {
    std::unique_ptr<char, decltype(&free)> physical(realpath(place.folder_path.c_str(), nullptr),
                                                    &free);
    const std::string folder = physical ? physical.get() : place.folder_path;
    const std::string top = trash->top == "/" ? "" : trash->top;
    recorded =
        join_path(folder.substr(top.size() + (folder.size() > top.size() ? 1 : 0)), place.name);
    if (!recorded.empty() && recorded.front() == '/') recorded.erase(0, 1);
  }
  const std::string files_path = trash->path + "/files";
  const std::string info_path = trash->path + "/info";
  for (const std::string& folder : {files_path, info_path}) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return Trashed::failure(OsError{Operation::trash, original, errno});
    }
  }
  FileDescriptor files(open(files_path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  FileDescriptor info(open(info_path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!files.valid() || !info.valid()) {
    return Trashed::failure(OsError{Operation::trash, original, errno});
  }
  const std::string text = trash_info_text(recorded, std::time(nullptr));
  for (unsigned attempt = 1;; ++attempt) {
    const std::string name = trash_name(place.name, attempt);
    const std::string info_name = name + ".trashinfo";
    FileDescriptor written(openat(info.get(), info_name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!written.valid()) {
      if (errno == EEXIST) continue;
      return Trashed::failure(OsError{Operation::trash, original, errno});
    }
    if (write(written.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      const int failure = errno != 0 ? errno : EIO;
      unlinkat(info.get(), info_name.c_str(), 0);
      return Trashed::failure(OsError{Operation::trash, original, failure});
    }
    written.reset();
    if (renameat2(place.folder.get(), place.name.c_str(), files.get(), name.c_str(),
                  RENAME_NOREPLACE) == 0) {
      return Trashed::success({original, files_path + "/" + name, info_path + "/" + info_name});
    }
    const int failure = errno;
    unlinkat(info.get(), info_name.c_str(), 0);
    if (failure == EEXIST || failure == ENOTEMPTY) continue;
    if (failure == EXDEV) return Trashed::failure(FileRefusal{Refusal::no_trash, original});
    return Trashed::failure(OsError{Operation::trash, original, failure});
  }
}

Result<std::string, FileOpError> restore_entry(const std::string& trashed_path) {
  using Restored = Result<std::string, FileOpError>;
  auto placed = place_of(trashed_path);
  if (!placed.ok()) {
    return Restored::failure(OsError{Operation::restore, trashed_path, placed.error()});
  }
  const EntryPlace& place = placed.value();
  if (base_of(place.folder_path) != "files") {
    return Restored::failure(FileRefusal{Refusal::not_in_trash, trashed_path});
  }
  const std::string trash = parent_of(place.folder_path);
  const std::string info_path = trash + "/info/" + place.name + ".trashinfo";
  FileDescriptor info(open(info_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!info.valid()) {
    if (errno == ENOENT) return Restored::failure(FileRefusal{Refusal::not_in_trash, trashed_path});
    return Restored::failure(OsError{Operation::restore, trashed_path, errno});
  }
  std::string text;
  char buffer[4096];
  for (ssize_t got; text.size() < 65536 && (got = read(info.get(), buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  auto recorded = trash_info_path(text);
  if (!recorded || recorded->empty()) {
    return Restored::failure(FileRefusal{Refusal::not_in_trash, trashed_path});
  }
  std::string original = *recorded;
  if (original.front() != '/') {
    // A volume's trash records paths from the volume's top: the folder holding .Trash-UID, or
    // the one holding .Trash when this trash is .Trash/UID.
    std::string top = parent_of(trash);
    if (base_of(trash).rfind(".Trash-", 0) != 0) top = parent_of(top);
    original = join_path(top, original);
  }
  if (const int failure = make_parent_folders(original)) {
    return Restored::failure(OsError{Operation::restore, original, failure});
  }
  auto target = place_of(original);
  if (!target.ok()) return Restored::failure(OsError{Operation::restore, original, target.error()});
  if (renameat2(place.folder.get(), place.name.c_str(), target.value().folder.get(),
                target.value().name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EXDEV) return Restored::failure(OsError{Operation::restore, original, errno});
    if (auto failure = move_back_across(place, target.value(), original)) {
      return Restored::failure(*failure);
    }
  }
  unlink(info_path.c_str());
  return Restored::success(original);
}

}  // namespace tarnwick
