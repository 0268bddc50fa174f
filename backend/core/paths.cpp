/*
 * Chooses a start directory and inspects path text without touching the disk. The name and the dot
 * check both cut after the last slash, so "/a/.b/" has an empty name and counts as no dot entry.
 */
#include "core/paths.hpp"

#include "util/utf8.hpp"

namespace tarnwick {

namespace {

std::string_view last_piece(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string get_root_dir(std::string_view os_name, std::string_view user_name,
                         std::string_view home) {
  if (os_name == "windows") return "C:\\";
  if (os_name == "macos") return "/Users/" + std::string(user_name);
  // The empty test must come first, since front() needs at least one character.
  if (home.empty() || home.front() != '/' || !is_valid_utf8(home)) return "/";
  return std::string(home);
}

std::string get_file_name(std::string_view path) {
  return std::string(last_piece(path));
}

bool check_dot(std::string_view path) {
  const std::string_view name = last_piece(path);
  return !name.empty() && name.front() == '.';
}

bool holds_nul_byte(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

}  // namespace tarnwick
