// "file:" addresses of this computer and the paths they name, and the checks a request from
// another program passes before any window opens for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace tarnwick {

/// True when `text` begins with a URI scheme followed by "://", or is a "file:" address.
bool looks_like_address(std::string_view text);

/// The path a "file:" address of this computer names (an empty host or "localhost"),
/// percent-decoded, its query and fragment dropped; nothing for any other scheme or host, a
/// path that is not absolute, a malformed escape or an escaped NUL.
std::optional<std::string> local_path_of(std::string_view address);

/// The most items one request may name.
inline constexpr std::size_t kMaxRequestedItems = 1024;

/// The most windows one request may open.
inline constexpr std::size_t kMaxRequestedWindows = 16;

/// Why a request's items were refused as a whole.
enum class ItemsProblem { too_many_items, too_many_windows, not_local_address, not_utf8 };

/// A refused request: the problem and the item it concerns (empty for the counts).
struct ItemsRefusal {
  ItemsProblem problem;
  std::string item;
};

/// The paths of `addresses`, each a "file:" address of this computer naming an absolute path
/// that is valid UTF-8; at most kMaxRequestedItems of them. One bad item refuses them all.
Result<std::vector<std::string>, ItemsRefusal> read_requested_items(
    const std::vector<std::string_view>& addresses);

/// The folder holding `path`: "/" for a name right below the root, and for "/" itself.
std::string folder_of(std::string_view path);

/// `paths` without repeats, in their first order; a refusal when more than
/// kMaxRequestedWindows remain.
Result<std::vector<std::string>, ItemsRefusal> distinct_windows(std::vector<std::string> paths);

/// `items` without trailing slashes, only the first of each folder kept, in their first
/// order; a refusal when
/// more than kMaxRequestedWindows folders remain.
Result<std::vector<std::string>, ItemsRefusal> first_item_of_each_folder(
    std::vector<std::string> items);

}  // namespace tarnwick
