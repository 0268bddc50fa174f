#include "core/listing.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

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

Result<OpenDirReturn, OsError> open_root(const StopFlag* stop) {
  const LoginUser user = login_user();
  write_output_line("user " + user.name + " on os " + std::string(kOsName));
  return open_dir(get_root_dir(kOsName, user.name, user.home), stop);
}

Result<OpenDirReturn, OsError> open_dir(const std::string& path, const StopFlag* stop) {
  using Answer = Result<OpenDirReturn, OsError>;
  // Cut at its NUL, the path would list another directory.
  if (holds_nul_byte(path)) return Answer::failure({Operation::list_directory, path, EINVAL});
  auto opened = Directory::open(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
      // Shown as "ERROR", the record names no path the page could open or list.
      record.full_path = "ERROR";
      record.name = "ERROR";
      record.kind = EntryKind::unknown;
    }
    record.is_dot_file = check_dot(record.name);
    listing.file_data.push_back(std::move(record));
  }
  return Answer::success(std::move(listing));
}

}  // namespace tarnwick
