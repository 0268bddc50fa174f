// Rules for the names of new and renamed entries, and the choice of a free name when the one
// wanted is taken.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// Why a name cannot be given to an entry.
enum class NameProblem {
  empty,     // ""
  dot,       // "." or "..": the folder itself or its parent
  slash,     // holds "/", which would name an entry of another folder
  nul,       // holds a NUL byte, which would cut the name short
  too_long,  // longer than the file system allows
};

/// The longest name the folder at `folder` allows, in bytes (pathconf's _PC_NAME_MAX, or
/// NAME_MAX when the file system does not say).
std::size_t longest_name(const std::string& folder);

/// What is wrong with `name` as the name of an entry in a folder allowing names of at most
/// `name_max` bytes; nothing when it is fine.
std::optional<NameProblem> check_name(std::string_view name, std::size_t name_max);

/// The name part before the extension and the extension with its dot: "report.pdf" gives
/// "report" and ".pdf"; a name starting with its only dot ("." files), without a dot, or ending
/// in one has no extension; "archive.tar.gz" gives "archive.tar" and ".gz".
std::pair<std::string_view, std::string_view> split_extension(std::string_view name);

/// The name "Keep both" gives the `number`-th copy (2, 3, ...) of `name`: the number in
/// parentheses before the extension, "report (2).pdf"; a folder (`is_folder`) has no extension.
std::string numbered_copy_name(std::string_view name, unsigned number, bool is_folder);

/// The name a new folder gets: "New folder" while it is free, then "New folder 2", "New folder
/// 3", ... (`taken` says whether a name is in use).
std::string free_folder_name(const std::function<bool(const std::string&)>& taken);

/// The first of `name`, "NAME (2)", "NAME (3)", ... that `taken` says is free; a name made
/// too long for `name_max` bytes is shortened before its number (whole characters kept).
std::string free_copy_name(std::string_view name, bool is_folder, std::size_t name_max,
                           const std::function<bool(const std::string&)>& taken);

/// The text a new folder gets: "New folder".
inline constexpr std::string_view kNewFolderName = "New folder";

}  // namespace tarnwick
