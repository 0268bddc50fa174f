/*
 * Answers questions about paths by looking at their bytes, and turns to the file system only to
 * follow symbolic links. Questions about names share one helper that cuts after the last slash.
 * The validity check and the lossy conversion both step through text with one UTF-8 sequence
 * decoder. No function keeps state between calls.
 */
#include "lib/path_helpers.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "lib/os_error.hpp"

namespace tarnwick {

namespace {

std::string_view last_piece(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string kind_text(mode_t kind) {
  switch (kind & S_IFMT) {
    case S_IFREG:
      return "file";
    case S_IFDIR:
      return "dir";
    default:
      return "unknown";
  }
}

// Length of the valid UTF-8 sequence at `at`, or 0 with `invalid_length` set to the
// length of the maximal invalid prefix (at least 1), following the Unicode rules.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at,
                                 std::size_t& invalid_length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  invalid_length = 1;
  if (lead < 0x80) return 1;
  std::size_t length;
  // These bounds apply to the second byte only. Four leads narrow them to shut out overlong forms,
  // surrogates and values above U+10FFFF: E0 80 80 fails because 80 is below A0, and ED A0 80
  // because A0 is above 9F.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return 0;
    const unsigned char next = byte(at + i);
    const unsigned char min = i == 1 ? low : 0x80;
    const unsigned char max = i == 1 ? high : 0xBF;
    if (next < min || next > max) return 0;
    // Bytes accepted before a bad one count as a single invalid unit. E2 82 41 fails at its third
    // byte with a length of 2, so the lossy text holds one U+FFFD and then the letter A.
    invalid_length = i + 1;
  }
  return length;
}

}  // namespace

std::string get_root_dir(std::string_view os_name, std::string_view user_name) {
  if (os_name == "windows") return "C:\\";
  if (os_name == "macos") return "/Users/" + std::string(user_name);
  return "/";
}

std::string get_file_name(std::string_view path) {
  return std::string(last_piece(path));
}

Result<std::string> check_type(mode_t kind, std::string_view path) {
  if ((kind & S_IFMT) != S_IFLNK) return Result<std::string>::success(kind_text(kind));

  const std::string link_path(path);
  std::vector<char> target(256);
  for (;;) {
    const ssize_t length = readlink(link_path.c_str(), target.data(), target.size());
    if (length < 0) {
      return Result<std::string>::failure("Unable to read symlink: " + os_error_text(errno));
    }
    // readlink neither ends the text with a NUL nor reports a cut. A result that fills the buffer
    // may be incomplete, so it is read again at double the size, 256 then 512 and so on.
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
    // The slash is kept in the prefix, so a link /a/b/link to ../c is looked up as /a/b/../c.
    if (slash != std::string::npos) resolved = link_path.substr(0, slash + 1) + resolved;
  }

  struct stat status;
  // stat follows any further links, so a chain is classified by its last target; a dangling link
  // or a loop becomes a failure, not "unknown".
  if (stat(resolved.c_str(), &status) != 0) {
    return Result<std::string>::failure("Error getting metadata: " + os_error_text(errno));
  }
  return Result<std::string>::success(kind_text(status.st_mode));
}

bool check_dot(std::string_view path) {
  const std::string_view name = last_piece(path);
  return !name.empty() && name.front() == '.';
}

bool holds_nul_byte(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t invalid_length;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text, at, invalid_length);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() + 8);
  std::size_t invalid_length;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, at, invalid_length);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      // Skipping at least one byte guarantees that the loop moves on.
      at += invalid_length;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

std::string_view build_os_name() {
#if defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#elif defined(__linux__)
  return "linux";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "unknown";
#endif
}

}  // namespace tarnwick
