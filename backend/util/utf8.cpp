// The one UTF-8 decoder: validity, lossy conversion with U+FFFD, and a text's length in UTF-16 code
// units.
#include "util/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tarnwick {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_ascii(char byte) {
  return static_cast<unsigned char>(byte) < 0x80;
}

}  // namespace

std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& index) {
  const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte_at(index++);
  if (lead < 0x80) return lead;

  int length;
  unsigned char low = 0x80, high = 0xBF;  // the range allowed for the second byte
  char32_t code_point;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    if (index >= bytes.size()) return std::nullopt;
    const unsigned char next = byte_at(index);
    if (next < low || next > high) return std::nullopt;
    low = 0x80;
    high = 0xBF;
    code_point = (code_point << 6) | (next & 0x3F);
    ++index;
  }
  return code_point;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // Eight ASCII bytes at a time.
    std::uint64_t word;
    while (at + 8 <= text.size() &&
           (std::memcpy(&word, text.data() + at, sizeof word), (word & 0x8080808080808080) == 0)) {
      at += 8;
    }
    if (at >= text.size()) break;
    // Names, paths and JSON are mostly ASCII: skip it without decoding.
    if (is_ascii(text[at])) {
      ++at;
    } else if (!next_code_point(text, at)) {
      return false;
    }
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t start = at;
    if (next_code_point(bytes, at)) {
      text.append(bytes.substr(start, at - start));
    } else {
      text += kReplacement;
    }
  }
  return text;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto code_point = next_code_point(text, at);
    units += code_point && *code_point > 0xFFFF ? 2 : 1;
  }
  return units;
}

}  // namespace tarnwick
