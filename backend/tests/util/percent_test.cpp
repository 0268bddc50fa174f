// Tests of percent-encoding and decoding of path bytes.
#include "util/percent.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Checks percent-encoding and decoding against fixed texts, then against each other over a string
// of byte values. Encoding writes upper-case hex digits, while decoding takes lower case too, as
// in %2f.
TEST(PercentTest, EncodesAllButUnreservedBytesAndSlashes) {
  EXPECT_EQ(percent_encoded_path("/a-b_c.d~e/f g"), "/a-b_c.d~e/f%20g");
  EXPECT_EQ(percent_encoded_path("/%#?\n\xff"), "/%25%23%3F%0A%FF");
}

TEST(PercentTest, DecodesAndRefusesBrokenEscapesAndNul) {
  EXPECT_EQ(percent_decoded("/f%20g%2f%FF"), std::optional<std::string>("/f g/\xff"));
  EXPECT_EQ(percent_decoded("/a%2"), std::nullopt);
  EXPECT_EQ(percent_decoded("/a%zz"), std::nullopt);
  EXPECT_EQ(percent_decoded("/a%00"), std::nullopt);
  // Starts at 1 because the decoder refuses a null byte; the other 255 values must survive the
  // round trip.
  const std::string every_byte = [] {
    std::string bytes;
    for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
    return bytes;
  }();
  EXPECT_EQ(percent_decoded(percent_encoded_path(every_byte)), every_byte);
}

}  // namespace
}  // namespace tarnwick
