// Tests of what follows the end of a page's web process: a reload, or the stopped message after two
// ends within ten seconds.
#include "bridge/page_recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick::testing {
namespace {

using std::chrono::milliseconds;

// Feeds sequences of process ends to PageRecovery and compares the decision after each, then
// checks the log line for each pairing of cause and decision. The object remembers earlier ends,
// so calls must be made in time order. Times are passed in, which lets the test run without
// waiting.
TEST(PageRecoveryTest, ReloadsUnlessThePreviousEndWasLessThanTenSecondsBefore) {
  struct Row {
    const char* name;
    std::vector<int> ends_ms;  // since an arbitrary start
    std::vector<Recovery> expected;
  };
  const auto reload = Recovery::reload;
  const auto message = Recovery::show_message;
  // The limit is strict: a gap of 9999 ms shows the message and one of 10000 ms reloads. The gap
  // is counted from the end just before, not from the first: in {0, 11000, 15000} the last gap is
  // 4000 ms, so the message is shown.
  for (const Row& row : {
           Row{"a first end", {0}, {reload}},
           Row{"a second end just inside the guard", {0, 9999}, {reload, message}},
           Row{"a second end exactly at the guard", {0, 10000}, {reload, reload}},
           Row{"ends far apart", {0, 60000, 120000}, {reload, reload, reload}},
           Row{"a quick end after a late one", {0, 11000, 15000}, {reload, reload, message}},
           Row{"a quick end after the message", {0, 5000, 8000}, {reload, message, message}},
           Row{"a late end after the message", {0, 5000, 20000}, {reload, message, reload}},
       }) {
    // A new object for each row, as the remembered end of one row would otherwise affect the next.
    PageRecovery recovery;
    // The start is an hour past the clock's zero point, so a first end does not fall close to a
    // default time_point.
    const auto start = PageRecovery::Clock::time_point{} + std::chrono::hours(1);
    std::vector<Recovery> got;
    for (int end : row.ends_ms) got.push_back(recovery.after_end(start + milliseconds(end)));
    EXPECT_EQ(got, row.expected) << row.name;
  }
}

TEST(PageRecoveryTest, EachEndIsOneLineNamingWhyAndWhatFollows) {
  EXPECT_EQ(page_end_line(PageEnd::crashed, Recovery::reload),
            "the page's web process ended (crashed); loading the page again");
  EXPECT_EQ(page_end_line(PageEnd::exceeded_memory_limit, Recovery::reload),
            "the page's web process ended (exceeded its memory limit); loading the page again");
  EXPECT_EQ(page_end_line(PageEnd::crashed, Recovery::show_message),
            "the page's web process ended (crashed) again within ten seconds; showing a Reload "
            "button instead of the page");
  EXPECT_EQ(page_end_line(PageEnd::exceeded_memory_limit, Recovery::show_message),
            "the page's web process ended (exceeded its memory limit) again within ten seconds; "
            "showing a Reload button instead of the page");
  EXPECT_EQ(kPageStoppedMessage, "The page stopped working twice within ten seconds.");
  EXPECT_EQ(kReloadLabel, "Reload");
}

}  // namespace
}  // namespace tarnwick::testing
