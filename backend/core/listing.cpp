#include "core/listing.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>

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

Result<OpenDirReturn, OsError> open_dir(const std::string& path, const StopFlag* stop) {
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

    std::string entry_path = prefix;
    entry_path += entry.name;
    FileData record;
    // An entry that vanished since it was read is listed as "unknown". The real path is
    // classified even when it is shown as "ERROR", and one broken link must not make the
    // whole directory unbrowsable.
    if (entry.kind != 0) {
      auto kind = check_type(entry.kind, entry_path);
      if (kind.ok()) record.kind = kind.value();
    }
    if (prefix_is_text && is_valid_utf8(entry.name)) {
      record.full_path = std::move(entry_path);
      record.name = std::string(entry.name);
    } else {
      // Shown as "ERROR"; the page opens and lists it by its real path, which goes along.
      record.full_path = "ERROR";
      record.name = "ERROR";
      record.path_bytes = std::move(entry_path);
    }
    record.is_dot_file = check_dot(record.name);
    listing.file_data.push_back(std::move(record));
  }
  return Answer::success(std::move(listing));
}

}  // namespace tarnwick
