/*
 * Runs is_valid_event_name over names it must accept and names it must refuse, printing the name
 * of a row that fails.
 */
#include "shell/event_name.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

TEST(EventNameTest, AcceptsLettersDigitsAndFourMarks) {
  // The empty name is valid, and so are letters and digits outside ASCII.
  for (const char* name : {"incoming-data", "main", "", "a/b:c_d-e", "Event2", "__proto__",
                           "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",  // 日本
                           "\xD9\xA3",                                 // Arabic-Indic three
                           "\xCE\xA9mega"}) {
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  }
}

TEST(EventNameTest, RefusesEverythingElse) {
  // 0xFF occurs nowhere in UTF-8, so the last row is refused despite its plain letters.
  for (const char* name : {"incoming data", "incoming.data", "a'b", "a\"b", "a\\b", "a;b", "a\nb",
                           "tab\t", "a(b)", "\xF0\x9F\x98\x80",  // an emoji
                           "\xE2\x80\xA8",                       // line separator
                           "bad\xFF"}) {
    EXPECT_FALSE(is_valid_event_name(name)) << name;
  }
}

}  // namespace
}  // namespace tarnwick::testing
