// Reads "file:" addresses into paths, and checks the items another program asks to be shown.
#include "core/file_address.hpp"

#include <algorithm>

#include "util/percent.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

bool looks_like_address(std::string_view text) {
  if (text.starts_with("file:")) return true;
  const auto colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_letter(text[0])) return false;
  for (const char c : text.substr(0, colon)) {
    if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::optional<std::string> local_path_of(std::string_view address) {
  if (!address.starts_with("file:")) return std::nullopt;
  std::string_view rest = address.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
  }
  // Matters for the form without "//", such as "file:a/b"; after a host, the rest already starts
  // at its slash.
  if (!rest.starts_with('/')) return std::nullopt;
  // Neither a query nor a fragment names part of a file.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // Decoding comes after the cut, so an escaped "%3F" or "%23" stays part of the name instead of
  // ending it.
  return percent_decoded(rest);
}

Result<std::vector<std::string>, ItemsRefusal> read_requested_items(
    const std::vector<std::string_view>& addresses) {
  using Read = Result<std::vector<std::string>, ItemsRefusal>;
  if (addresses.size() > kMaxRequestedItems) {
    return Read::failure({ItemsProblem::too_many_items, {}});
  }
  std::vector<std::string> paths;
  paths.reserve(addresses.size());
  for (const std::string_view address : addresses) {
    auto path = local_path_of(address);
    if (!path) return Read::failure({ItemsProblem::not_local_address, std::string(address)});
    // Checked on the decoded bytes, because an escape such as "%FF" can make invalid UTF-8 out of
    // a plain ASCII address.
    if (!is_valid_utf8(*path)) return Read::failure({ItemsProblem::not_utf8, std::string(address)});
    paths.push_back(std::move(*path));
  }
  return Read::success(std::move(paths));
}

std::string folder_of(std::string_view path) {
  // A trailing slash names the same entry.
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.find_last_of('/');
  // "/etc" has its last slash at 0, where the substring would be empty, so the root is named
  // outright.
  if (slash == 0 || slash == std::string_view::npos) return "/";
  return std::string(path.substr(0, slash));
}

Result<std::vector<std::string>, ItemsRefusal> distinct_windows(std::vector<std::string> paths) {
  std::vector<std::string> windows;
  for (std::string& path : paths) {
    if (std::find(windows.begin(), windows.end(), path) == windows.end()) {
      windows.push_back(std::move(path));
    }
  }
  // Twenty paths with sixteen distinct ones among them pass.
  if (windows.size() > kMaxRequestedWindows) {
    return Result<std::vector<std::string>, ItemsRefusal>::failure(
        {ItemsProblem::too_many_windows, {}});
  }
  return Result<std::vector<std::string>, ItemsRefusal>::success(std::move(windows));
}

Result<std::vector<std::string>, ItemsRefusal> first_item_of_each_folder(
    std::vector<std::string> items) {
  std::vector<std::string> folders;
  std::vector<std::string> kept;
  for (std::string& item : items) {
    // A trailing slash names the same entry, which is shown in its folder by its name.
    while (item.size() > 1 && item.back() == '/') item.pop_back();
    std::string folder = folder_of(item);
    // Of "/a/x", "/a/y/" and "/b/z", the second is dropped here and the others are kept.
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    folders.push_back(std::move(folder));
    kept.push_back(std::move(item));
  }
  if (kept.size() > kMaxRequestedWindows) {
    return Result<std::vector<std::string>, ItemsRefusal>::failure(
        {ItemsProblem::too_many_windows, {}});
  }
  return Result<std::vector<std::string>, ItemsRefusal>::success(std::move(kept));
}

}  // namespace tarnwick
