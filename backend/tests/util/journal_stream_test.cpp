// Standard output recognised as the journal only when JOURNAL_STREAM names its very file.
#include "util/journal_stream.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

TEST(JournalStream, NamesOnlyTheFileItsNumbersGive) {
  const struct {
    const char* value;
    bool journal;
  } cases[] = {
      {"8:12345", true},   {"8:12346", false},   {"9:12345", false}, {"", false},
      {"8", false},        {"8:", false},        {":12345", false},  {"8:12345x", false},
      {"-8:12345", false}, {"8:12345:1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_journal_stream(c.value, 8, 12345), c.journal) << c.value;
  }
}

}  // namespace
}  // namespace tarnwick::testing
