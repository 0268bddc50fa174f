// A page's listings: one runs, one waits, and a newer one supersedes both.
#include "core/listing_lane.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/recording_fakes.hpp"

namespace tarnwick::testing {
namespace {

TEST(ListingLane, ARunningListingSeesTheNewerOneWhichRunsNextOnTheSameWorker) {
  ListingLane lane;
  RecordingSpawner tasks;
  std::vector<std::string> log;
  // The name is captured by value because the refusal may be called after this helper has
  // returned.
  const auto refuse = [&](std::string name) {
    return [&log, name] { log.push_back(name + " refused"); };
  };
  lane.submit(
      [&](const StopFlag& superseded) {
        log.push_back(std::string("first starts, superseded ") + (superseded ? "yes" : "no"));
        // Submitted from inside the running listing, the second only waits. It flips the first
        // one's flag at once but starts after the first has returned, which the order of the log
        // proves.
        lane.submit(
            [&](const StopFlag& newer) {
              log.push_back(std::string("second runs, superseded ") + (newer ? "yes" : "no"));
            },
            refuse("second"), tasks);
        log.push_back(std::string("first goes on, superseded ") + (superseded ? "yes" : "no"));
      },
      refuse("first"), tasks);
  // A listing counts as in flight from its submission, before a worker has started it.
  EXPECT_EQ(lane.in_flight(), 1u);
  tasks.run_all();
  EXPECT_EQ(
      log, (std::vector<std::string>{"first starts, superseded no", "first goes on, superseded yes",
                                     "second runs, superseded no"}));
  EXPECT_EQ(tasks.pending(), 0u) << "the waiting listing ran on the worker of the first";
  EXPECT_EQ(lane.in_flight(), 0u);
}

TEST(ListingLane, OnlyTheNewestOfManyWaitsAndEveryOtherIsRefusedAtOnce) {
  ListingLane lane;
  RecordingSpawner tasks;
  std::vector<int> ran;
  std::vector<int> refused;
  // Press 0 takes the worker and press 1 waits. Each press from 2 to 49 pushes out the one waiting
  // before it, so 1 to 48 are refused, 48 in all, and 49 remains.
  for (int press = 0; press < 50; ++press) {
    lane.submit(
        [&ran, press](const StopFlag& superseded) {
          if (!superseded) ran.push_back(press);
        },
        [&refused, press] { refused.push_back(press); }, tasks);
    EXPECT_LE(lane.in_flight(), 2u);
  }
  EXPECT_EQ(refused.size(), 48u);  // all but the running one and the newest
  tasks.run_all();
  EXPECT_EQ(ran, (std::vector<int>{49})) << "the first ran superseded, the newest ran whole";
  EXPECT_EQ(refused.size(), 48u);
}

TEST(ListingLane, AThrowingListingFreesTheLaneAndRefusesTheWaitingOne) {
  ListingLane lane;
  RecordingSpawner tasks;
  bool refused = false;
  lane.submit([](const StopFlag&) { throw std::runtime_error("no memory"); }, [] {}, tasks);
  // Waits behind the listing that throws. The exception leaves through the worker, so this one is
  // refused rather than run.
  lane.submit([](const StopFlag&) {}, [&] { refused = true; }, tasks);
  EXPECT_THROW(tasks.run_all(), std::runtime_error);
  EXPECT_TRUE(refused);
  EXPECT_EQ(lane.in_flight(), 0u);
  bool ran = false;
  // A fresh submission shows that the lane is usable after the exception.
  lane.submit([&](const StopFlag&) { ran = true; }, [] {}, tasks);
  tasks.run_all();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tarnwick::testing
