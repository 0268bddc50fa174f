#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

/// The lower-case name of the platform this program is built for.
inline constexpr std::string_view kOsName = "linux";

/// The directory a user starts in, by operating-system name: "C:\\" on "windows",
/// "/Users/NAME" on "macos", and elsewhere the home directory `home` from the user database,
/// or "/" when that is empty, not absolute or not UTF-8.
std::string get_root_dir(std::string_view os_name, std::string_view user_name,
                         std::string_view home);

/// The last "/"-separated piece of a path; empty for a path ending in "/".
std::string get_file_name(std::string_view path);

/// True when the last piece of the path begins with ".".
bool check_dot(std::string_view path);

/// True when the path holds a NUL byte. The system reads a path only up to its first NUL, so
/// such a path would silently name another file; callers refuse it as an invalid argument.
bool holds_nul_byte(std::string_view path);

}  // namespace tarnwick
