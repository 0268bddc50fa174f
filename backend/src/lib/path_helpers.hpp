#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace tarnwick {

/// The directory a user starts in, by operating-system name ("windows", "macos", others).
std::string get_root_dir(std::string_view os_name, std::string_view user_name);

/// The last "/"-separated piece of a path; empty for a path ending in "/".
std::string get_file_name(std::string_view path);

/// "file", "dir" or "unknown" for an entry's own type bits (S_IFMT of a mode read without
/// following links); a symbolic link is classified by what it finally points to.
Result<std::string> check_type(mode_t kind, std::string_view path);

/// True when the last piece of the path begins with ".".
bool check_dot(std::string_view path);

/// True when the path holds a NUL byte. The system reads a path only up to its first NUL, so
/// such a path would silently name another file; callers refuse it as an invalid argument.
bool holds_nul_byte(std::string_view path);

/// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view text);

/// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

/// The lower-case name of the platform this program was built for.
std::string_view build_os_name();

}  // namespace tarnwick
