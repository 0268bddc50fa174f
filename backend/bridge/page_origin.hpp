// The page's own origin, and the check that a message comes from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// The URL scheme under which the page's files are served.
inline constexpr std::string_view kPageScheme = "tarnwick";
/// The page's whole origin; the only one whose messages reach the commands.
inline constexpr std::string_view kPageOrigin = "tarnwick://localhost";

/// The address a window loads for its page path ("index.html").
std::string page_address(std::string_view page_path);

/// The origin ("scheme://host[:port]", scheme and host in lower case) of an absolute address,
/// or nothing when the address has no authority part or carries user information.
std::optional<std::string> origin_of(std::string_view address);

/// Whether `address` belongs to exactly the page's origin, compared as a whole.
bool is_page_origin(std::string_view address);

}  // namespace tarnwick
