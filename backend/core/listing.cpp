// Listing a folder for the page: the start folder, a directory's records, its entry counts, and the
// free space of its file system.
#include "core/listing.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <vector>

#include "core/directory.hpp"
#include "core/paths.hpp"
#include "util/standard_output.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

LoginUser login_user() {
  LoginUser user{"unknown", ""};
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return user;
  }
  if (found->pw_name != nullptr) {
    std::string name(found->pw_name);
    if (!name.empty() && is_valid_utf8(name)) user.name = std::move(name);
  }
  if (found->pw_dir != nullptr) user.home = found->pw_dir;
  return user;
}

namespace {

// The folder holding `path`: "/" for a name right below the root.
std::string parent_folder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// Lists the start folder `start`, or the folder holding it when it is not a folder itself or
// `in_folder` asks for it (but "/" has no folder to be shown in).
Result<OpenDirReturn, OsError> open_start(const std::string& start, const StopFlag* stop,
                                          bool in_folder) {
  struct stat status;
  const bool is_other = !holds_nul_byte(start) && status_of_path(start, 0, status) == 0 &&
                        (!S_ISDIR(status.st_mode) ||
                         (in_folder && start.find_first_not_of('/') != std::string::npos));
  auto listing = open_dir(is_other ? parent_folder(start) : start, stop);
  if (!listing.ok() || !is_other) return listing;
  OpenDirReturn shown = std::move(listing).value();
  // Named as the listing names its entries, so that the page finds the row.
  const std::string& folder = shown.current_path;
  shown.focus =
      (folder.ends_with('/') ? folder : folder + "/") + start.substr(start.find_last_of('/') + 1);
  return Result<OpenDirReturn, OsError>::success(std::move(shown));
}

}  // namespace

Result<OpenDirReturn, OsError> open_root(const std::string& start, const StopFlag* stop,
                                         bool in_folder) {
  const LoginUser user = login_user();
  write_output_line("user " + user.name + " on os " + std::string(kOsName));
  const std::string home = get_root_dir(kOsName, user.name, user.home);
  if (start.empty()) return open_dir(home, stop);
  auto listing = open_start(start, stop, in_folder);
  // A listing cut short by a newer one is no failure of the start.
  if (listing.ok() || listing.error().error_number == ECANCELED) return listing;
  const OsError failure = listing.error();
  write_error_line(start_failure_line(failure));
  auto home_listing = open_dir(home, stop);
  if (!home_listing.ok()) return home_listing;
  OpenDirReturn shown = std::move(home_listing).value();
  shown.start_failure = StartFailure{start, error_text(failure)};
  return Result<OpenDirReturn, OsError>::success(std::move(shown));
}

namespace {

// Fills a record's kind and, when asked, its details, from one examination of the entry
// relative to the directory being read.
void describe(const Directory& directory, const DirectoryEntry& entry, ListingDetail detail,
              FileData& record) {
  record.is_link = entry.kind == S_IFLNK;
  if (detail == ListingDetail::kinds) {
    // Only a link needs looking at to say what it is.
    record.kind = entry.kind == S_IFLNK
                      ? classify_entry(entry.kind, directory.examine(entry, StatusDetail::kind))
                      : classify_entry(entry.kind, EntryStatus{});
    return;
  }
  const EntryStatus status = directory.examine(entry, StatusDetail::details);
  record.kind = classify_entry(entry.kind, status);
  record.size = status.size;
  record.modified_ms = status.modified_ms;
  record.type = entry_content_type(entry.name, entry.kind, status.kind, status.permissions);
}

}  // namespace

Result<OpenDirReturn, OsError> open_dir(const std::string& path, const StopFlag* stop,
                                        ListingDetail detail) {
  using Answer = Result<OpenDirReturn, OsError>;
  // Cut at its NUL, the path would list another directory.
  if (holds_nul_byte(path)) return Answer::failure({Operation::list_directory, path, EINVAL});
  auto opened = Directory::open_path(path);
  if (!opened.ok()) return Answer::failure({Operation::list_directory, path, opened.error()});
  Directory directory = std::move(opened).value();

  std::string prefix = path;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  const bool prefix_is_text = is_valid_utf8(prefix);

  OpenDirReturn listing;
  listing.current_path = path;
  DirectoryEntry entry;
  for (int failure = 0;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      return Answer::failure({Operation::list_directory, path, ECANCELED});
    }
    const DirectoryRead outcome = directory.read(entry, failure);
    if (outcome == DirectoryRead::end) break;
    if (outcome == DirectoryRead::failure) {
      return Answer::failure({Operation::read_directory_entry, path, failure});
    }

    FileData record;
    // Examined relative to the directory by its own name, whatever its path's text: an entry
    // that vanished since it was read or a dangling link is a row, not a failed listing.
    describe(directory, entry, detail, record);
    if (prefix_is_text && is_valid_utf8(entry.name)) {
      record.full_path.reserve(prefix.size() + entry.name.size());
      record.full_path = prefix;
      record.full_path += entry.name;
      record.name = std::string(entry.name);
    } else {
      // Shown as "ERROR"; the page opens and lists it by its real path, which goes along.
      record.full_path = "ERROR";
      record.name = "ERROR";
      record.path_bytes.reserve(prefix.size() + entry.name.size());
      record.path_bytes = prefix;
      record.path_bytes += entry.name;
    }
    record.is_dot_file = check_dot(record.name);
    listing.file_data.push_back(std::move(record));
  }
  return Answer::success(std::move(listing));
}

std::optional<EntryCount> count_entries(const std::string& path) {
  if (holds_nul_byte(path)) return std::nullopt;
  auto opened = Directory::open_path(path);
  if (!opened.ok()) return std::nullopt;
  Directory directory = std::move(opened).value();
  EntryCount count;
  DirectoryEntry entry;
  for (int failure = 0;;) {
    const DirectoryRead outcome = directory.read(entry, failure);
    if (outcome == DirectoryRead::end) return count;
    if (outcome == DirectoryRead::failure) return std::nullopt;
    ++count.entries;
    if (entry.name.front() == '.') ++count.dot_files;
  }
}

Result<FileSystemSpace, OsError> file_system_space(const std::string& path) {
  using Answer = Result<FileSystemSpace, OsError>;
  // Cut at its NUL, the path would name another folder.
  if (holds_nul_byte(path)) return Answer::failure({Operation::file_system_space, path, EINVAL});
  struct statvfs status;
  if (statvfs(path.c_str(), &status) != 0) {
    return Answer::failure({Operation::file_system_space, path, errno});
  }
  const std::uint64_t block = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
  return Answer::success({static_cast<std::uint64_t>(status.f_bavail) * block,
                          static_cast<std::uint64_t>(status.f_blocks) * block});
}

}  // namespace tarnwick
