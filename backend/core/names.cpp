// Checking the name of a new or renamed entry, and choosing a numbered free name when the one
// wanted is taken.
#include "core/names.hpp"

#include <unistd.h>
#include <climits>

namespace tarnwick {

std::size_t longest_name(const std::string& folder) {
  // pathconf gives -1 both on failure and when there is no fixed limit, so either case falls back
  // to NAME_MAX.
  const long allowed = pathconf(folder.c_str(), _PC_NAME_MAX);
  return allowed > 0 ? static_cast<std::size_t>(allowed) : NAME_MAX;
}

std::optional<NameProblem> check_name(std::string_view name, std::size_t name_max) {
  if (name.empty()) return NameProblem::empty;
  if (name == "." || name == "..") return NameProblem::dot;
  if (name.find('\0') != std::string_view::npos) return NameProblem::nul;
  if (name.find('/') != std::string_view::npos) return NameProblem::slash;
  // Counts bytes, not characters: "é" in UTF-8 uses up two.
  if (name.size() > name_max) return NameProblem::too_long;
  return std::nullopt;
}

std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // Both parts are views into the text of `name` and must not outlive it.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

namespace {

// `text` cut to at most `bytes` bytes without splitting a UTF-8 character.
std::string_view cut_whole(std::string_view text, std::size_t bytes) {
  // Past this line text[bytes] exists, so the loop may look at the first byte cut off. While that
  // is a continuation byte, the cut would split a character and moves left: "aé" (3 bytes) cut to
  // 2 gives "a".
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

std::string numbered(std::string_view name, unsigned number, bool is_folder, std::size_t name_max) {
  const auto [stem, extension] =
      is_folder ? std::pair<std::string_view, std::string_view>{name, {}} : split_extension(name);
  const std::string suffix = " (" + std::to_string(number) + ")" + std::string(extension);
  // With a limit of 255, " (2).pdf" takes 8 bytes and leaves 247 for the stem. The test keeps the
  // unsigned subtraction from wrapping.
  const std::size_t room = name_max > suffix.size() ? name_max - suffix.size() : 0;
  return std::string(cut_whole(stem, room)) + suffix;
}

}  // namespace

std::string numbered_copy_name(std::string_view name, unsigned number, bool is_folder) {
  // npos as the limit means that the stem is never cut.
  return numbered(name, number, is_folder, std::string::npos);
}

std::string free_folder_name(const std::function<bool(const std::string&)>& taken) {
  std::string name(kNewFolderName);
  for (unsigned number = 2; taken(name); ++number) {
    name = std::string(kNewFolderName) + " " + std::to_string(number);
  }
  return name;
}

std::string free_copy_name(std::string_view name, bool is_folder, std::size_t name_max,
                           const std::function<bool(const std::string&)>& taken) {
  std::string candidate(name);
  for (unsigned number = 2; taken(candidate); ++number) {
    // Built from `name` each time, not from the last candidate, so "a (2).txt" is followed by "a
    // (3).txt" and numbers never pile up.
    candidate = numbered(name, number, is_folder, name_max);
  }
  return candidate;
}

}  // namespace tarnwick
