/*
 * Lists a single directory, without descending, as records of path, name, type and dot-file flag.
 * The root variant picks a starting directory from the platform and login name, then hands over to
 * the general one. Failing to open or read the directory ends the whole listing with an error,
 * while trouble with one entry only marks that entry. Entries keep the order in which the system
 * returns them.
 */
#include "main/directory_listing.hpp"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "lib/os_error.hpp"
#include "lib/path_helpers.hpp"
#include "main/standard_output.hpp"

namespace tarnwick {

namespace {

// Closes the stream on every way out of the listing, early failures included. Copying is disabled
// because two owners would close it twice.
class DirectoryStream {
 public:
  explicit DirectoryStream(DIR* stream) : stream_(stream) {}
  ~DirectoryStream() {
    if (stream_ != nullptr) closedir(stream_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  DIR* get() const { return stream_; }

 private:
  DIR* stream_;
};

}  // namespace

std::string login_name() {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // A user without an entry gives a zero return with a null result, so both are checked. The name
  // points into the buffer and is copied before that goes away.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_name == nullptr) {
    return "unknown";
  }
  std::string name(found->pw_name);
  if (name.empty() || !is_valid_utf8(name)) return "unknown";
  return name;
}

CommandResult<OpenDirReturn> open_root() {
  const std::string user = login_name();
  write_output_line("user " + user + " on os " + std::string(build_os_name()));
  auto listing = open_dir(get_root_dir(build_os_name(), user));
  if (!listing.ok()) {
    return CommandResult<OpenDirReturn>::failure("Error reading root file system: " +
                                                 listing.error());
  }
  return listing;
}

CommandResult<OpenDirReturn> open_dir(const std::string& path) {
  using Answer = CommandResult<OpenDirReturn>;
  // Cut at its NUL, the path would list another directory.
  if (holds_nul_byte(path)) {
    return Answer::failure("Error reading directory " + os_error_text(EINVAL));
  }
  DirectoryStream directory(opendir(path.c_str()));
  if (directory.get() == nullptr) {
    return Answer::failure("Error reading directory " + os_error_text(errno));
  }

  std::string prefix = path;
  // "/home" and "/home/" both give "/home/x" for an entry x, and "/" does not become "//".
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  const bool prefix_is_text = is_valid_utf8(prefix);

  OpenDirReturn listing;
  listing.current_path = path;
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared in every round because calls made for the previous entry may have set it.
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (entry == nullptr) {
      if (errno != 0) return Answer::failure("Error getting entry in dir: " + os_error_text(errno));
      break;
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;

    std::string entry_path = prefix;
    entry_path += name;
    // The reading's own type as mode bits; 0 when the file system did not say.
    mode_t kind = DTTOIF(entry->d_type);
    bool kind_known = kind != 0;
    if (!kind_known) {
      struct stat status;
      // An entry that vanished since it was read is listed as "unknown".
      if (lstat(entry_path.c_str(), &status) == 0) {
        kind = status.st_mode;
        kind_known = true;
      }
    }

    FileData record;
    if (!kind_known) {
      record.file_type = "unknown";
    } else {
      // The real path is classified even when it is shown as "ERROR", and one broken link
      // must not make the whole directory unbrowsable.
      auto type = check_type(kind, entry_path);
      record.file_type = type.ok() ? std::move(type).value() : "unknown";
    }
    if (prefix_is_text && is_valid_utf8(name)) {
      // The path is moved away here, so classification has to come first.
      record.full_path = std::move(entry_path);
      record.name = std::string(name);
    } else {
      record.full_path = "ERROR";
      record.name = "ERROR";
    }
    // The flag follows the shown name, so an entry listed as "ERROR" has it false whatever its
    // real name.
    record.is_dot_file = check_dot(record.name);
    listing.file_data.push_back(std::move(record));
  }
  return Answer::success(std::move(listing));
}

}  // namespace tarnwick
