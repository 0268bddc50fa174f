// Compares JOURNAL_STREAM with what standard output is, as systemd documents the check.
#include "util/journal_stream.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace tarnwick {

namespace {

// The decimal number that makes up the whole of `text`, if it is one.
bool read_number(std::string_view text, std::uintmax_t& number) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool is_journal_stream(std::string_view journal_stream, dev_t device, ino_t inode) {
  const auto colon = journal_stream.find(':');
  if (colon == std::string_view::npos) return false;
  std::uintmax_t named_device = 0;
  std::uintmax_t named_inode = 0;
  return read_number(journal_stream.substr(0, colon), named_device) &&
         read_number(journal_stream.substr(colon + 1), named_inode) &&
         named_device == static_cast<std::uintmax_t>(device) &&
         named_inode == static_cast<std::uintmax_t>(inode);
}

bool standard_output_is_journal() {
  static const bool is_journal = [] {
    const char* named = std::getenv("JOURNAL_STREAM");
    struct stat status;
    return named != nullptr && fstat(STDOUT_FILENO, &status) == 0 &&
           is_journal_stream(named, status.st_dev, status.st_ino);
  }();
  return is_journal;
}

}  // namespace tarnwick
