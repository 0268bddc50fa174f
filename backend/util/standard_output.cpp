#include "util/standard_output.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarnwick {

namespace {

// The stream's lock is held while the block is written and flushed, so a block of lines is
// never split by another thread's block, nor cut short by flush_and_exit.
void write_block(std::FILE* stream, std::string_view block) {
  flockfile(stream);
  fwrite_unlocked(block.data(), 1, block.size(), stream);
  fflush_unlocked(stream);
  funlockfile(stream);
}

bool needs_escape(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == '\\';
}

// Whether any of the eight bytes at `bytes` needs escaping: one below 0x20, 0x7F or "\\".
bool word_needs_escape(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const auto has_zero = [](std::uint64_t value) { return (value - kOnes) & ~value & kHigh; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
  return (below_space | has_zero(word ^ (kOnes * 0x7F)) | has_zero(word ^ (kOnes * '\\'))) != 0;
}

}  // namespace

void write_output_line(std::string_view line) {
  std::string block(line);
  block += '\n';
  write_block(stdout, block);
}

void write_error_line(std::string_view line) {
  std::string block(line);
  block += '\n';
  write_block(stderr, block);
}

void write_output_lines(std::string_view lines) {
  write_block(stdout, lines);
}

void append_escaped_line(std::string& lines, std::string_view text) {
  std::size_t plain = 0;  // text[plain, i) is still to be appended as it is
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Paths seldom hold anything to escape: eight bytes at a time while none of them does.
    while (i + 8 <= text.size() && !word_needs_escape(text.data() + i)) i += 8;
    if (i >= text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needs_escape(byte)) continue;
    lines.append(text, plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '\n':
        lines += "\\n";
        break;
      case '\r':
        lines += "\\r";
        break;
      case '\t':
        lines += "\\t";
        break;
      case '\\':
        lines += "\\\\";
        break;
      default:
        constexpr char kDigits[] = "0123456789abcdef";
        lines += "\\x";
        lines += kDigits[byte >> 4];
        lines += kDigits[byte & 0xF];
    }
  }
  lines.append(text, plain);
  lines += '\n';
}

void flush_and_exit(int status) {
  flockfile(stdout);
  flockfile(stderr);
  fflush_unlocked(stdout);
  fflush_unlocked(stderr);
  std::_Exit(status);
}

}  // namespace tarnwick
