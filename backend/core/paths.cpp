#include "core/paths.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "util/utf8.hpp"

namespace tarnwick {

namespace {

std::string_view last_piece(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

EntryKind kind_of(mode_t kind) {
  switch (kind & S_IFMT) {
    case S_IFREG:
      return EntryKind::file;
    case S_IFDIR:
      return EntryKind::dir;
    default:
      return EntryKind::unknown;
  }
}

}  // namespace

std::string get_root_dir(std::string_view os_name, std::string_view user_name,
                         std::string_view home) {
  if (os_name == "windows") return "C:\\";
  if (os_name == "macos") return "/Users/" + std::string(user_name);
  if (home.empty() || home.front() != '/' || !is_valid_utf8(home)) return "/";
  return std::string(home);
}

std::string get_file_name(std::string_view path) {
  return std::string(last_piece(path));
}

Result<EntryKind, OsError> check_type(mode_t kind, std::string_view path) {
  using Answer = Result<EntryKind, OsError>;
  if ((kind & S_IFMT) != S_IFLNK) return Answer::success(kind_of(kind));

  const std::string link_path(path);
  std::vector<char> target(256);
  for (;;) {
    const ssize_t length = readlink(link_path.c_str(), target.data(), target.size());
    if (length < 0) {
      const int error_number = errno;
      return Answer::failure({Operation::read_link, link_path, error_number});
    }
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }

  std::string resolved(target.begin(), target.end());
  if (resolved.empty() || resolved.front() != '/') {
    // A relative target is relative to the directory holding the link, as the system
    // resolves it, not to our working directory.
    const auto slash = link_path.rfind('/');
    if (slash != std::string::npos) resolved = link_path.substr(0, slash + 1) + resolved;
  }

  struct stat status;
  if (stat(resolved.c_str(), &status) != 0) {
    const int error_number = errno;
    return Answer::failure({Operation::read_metadata, link_path, error_number});
  }
  return Answer::success(kind_of(status.st_mode));
}

bool check_dot(std::string_view path) {
  const std::string_view name = last_piece(path);
  return !name.empty() && name.front() == '.';
}

bool holds_nul_byte(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

}  // namespace tarnwick
