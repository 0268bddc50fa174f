// Tests of the UTF-8 decoder: code points and ill-formed parts, UTF-16 lengths, and lossy
// conversion.
#include "util/utf8.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarnwick::testing {
namespace {

TEST(Utf8TextTest, DecodesCodePointsAndSkipsEachIllFormedPartWhole) {
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"  // a, U+00E9, U+20AC, U+1F600
      "\xFF\xE2\x82x\xED\xA0\x80";             // a bad lead, a cut sequence, a surrogate
  std::vector<std::optional<char32_t>> decoded;
  std::vector<std::size_t> ends;
  for (std::size_t index = 0; index < text.size();) {
    decoded.push_back(next_code_point(text, index));
    ends.push_back(index);
  }
  EXPECT_EQ(decoded, (std::vector<std::optional<char32_t>>{
                         U'a', U'\u00E9', U'\u20AC', U'\U0001F600', std::nullopt, std::nullopt,
                         U'x', std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(ends, (std::vector<std::size_t>{1, 3, 6, 10, 11, 13, 14, 15, 16, 17}));
}

TEST(Utf8TextTest, CountsUtf16CodeUnitsOfEveryWidth) {
  const struct {
    std::string text;
    std::size_t units;
  } rows[] = {
      {"", 0},
      {"plain", 5},
      {std::string("nul\0nul", 7), 7},
      {"\xC3\xBC", 1},            // U+00FC, two bytes
      {"\xE2\x80\xA8", 1},        // U+2028, three bytes
      {"\xEF\xBF\xBF", 1},        // U+FFFF, the last in one unit
      {"\xF0\x90\x80\x80", 2},    // U+10000, the first that takes a surrogate pair
      {"a\xF0\x9F\x98\x80z", 4},  // U+1F600 between two letters
      {"\xF4\x8F\xBF\xBF", 2},    // U+10FFFF
  };
  for (const auto& row : rows) EXPECT_EQ(utf16_length(row.text), row.units) << row.text;
}

TEST(Utf8TextTest, ReplacesInvalidUtf8) {
  const struct {
    std::string bytes, text;
    bool valid;
  } rows[] = {
      {"plain", "plain", true},
      {"caf\xC3\xA9", "caf\xC3\xA9", true},
      {"bad\xFF", "bad\xEF\xBF\xBD", false},
      {"\xE2\x80", "\xEF\xBF\xBD", false},  // a cut-off sequence is one U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},  // a surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", false},                  // an overlong form
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
      // ASCII is skipped eight bytes at a time: what follows whole words is still checked.
      {"/home/ann/documents/x\xFF", "/home/ann/documents/x\xEF\xBF\xBD", false},
      {"/home/ann\xC3\xA9/documents/", "/home/ann\xC3\xA9/documents/", true},
      {"/home/an\xE2\x80", "/home/an\xEF\xBF\xBD", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(to_utf8_lossy(row.bytes), row.text) << row.bytes;
    EXPECT_EQ(is_valid_utf8(row.bytes), row.valid) << row.bytes;
  }
}

}  // namespace
}  // namespace tarnwick::testing
