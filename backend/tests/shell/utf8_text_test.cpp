#include "shell/utf8_text.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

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

}  // namespace
}  // namespace tarnwick::testing
