// Tests of base64: every length encoded and decoded back, and every text the encoder would not
// write refused.
#include "util/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::testing {
namespace {

TEST(Base64Test, EncodesEveryLengthAndDecodesItBack) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"/tmp/clash\xFF.txt", "L3RtcC9jbGFzaP8udHh0"},
      {std::string("\0\xFB\xFF", 3), "APv/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.bytes), c.text) << c.text;
    EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
  }
}

TEST(Base64Test, RefusesEveryTextTheEncoderWouldNotWrite) {
  for (const std::string text : {"Zg", "Zg=", "Zm9vY", "Zm9v=", "Z===", "Zh==", "Zm9=", "Zm-v",
                                 "Zm9v\n", "=Zg=", "Zg==Zg==", "Zm 9"}) {
    EXPECT_EQ(base64_decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tarnwick::testing
