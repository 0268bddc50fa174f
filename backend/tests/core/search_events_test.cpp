#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/search_events.hpp"
#include "tests/support/recording_fakes.hpp"

namespace tarnwick::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(EventPacing, DecidesFromBytesAndElapsedTime) {
  const PacingState none{};
  const PacingState one_sent{1, 200, 200};
  const PacingState spent{4, 2000, 300};  // the budget needs at least 500 bytes now
  const struct {
    const char* why;
    PacingState state;
    std::size_t bytes;
    milliseconds elapsed;
    bool due;
  } rows[] = {
      {"first event at once", none, 120, milliseconds(0), true},
      {"unchanged list never", one_sent, 200, milliseconds(60'000), false},
      {"doubled list at once", one_sent, 400, milliseconds(0), true},
      {"grown list waits", one_sent, 399, milliseconds(999), false},
      {"grown list after a second", one_sent, 201, milliseconds(1000), true},
      {"over the budget", spent, 499, milliseconds(5000), false},
      {"at the budget", spent, 500, milliseconds(5000), true},
      {"at the budget but too soon", spent, 500, milliseconds(999), false},
      {"doubled but over the budget", PacingState{9, 5000, 500}, 1000, milliseconds(0), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(is_list_event_due(row.state, row.bytes, row.elapsed), row.due) << row.why;
  }
  const PacingState after = after_list_event(one_sent, 450);
  EXPECT_EQ(after.events, 2u);
  EXPECT_EQ(after.sent_bytes, 650u);
  EXPECT_EQ(after.last_bytes, 450u);
}

// A clock the test moves by hand.
struct ManualClock {
  steady_clock::time_point now{};
  SteadyClock reader() {
    return [this] { return now; };
  }
};

// Counts events and bytes without keeping them, for long simulated searches.
class CountingEmitter : public EventEmitter {
 public:
  struct Sent {
    std::size_t bytes;
    steady_clock::time_point at;
    bool done;
  };
  explicit CountingEmitter(const ManualClock& clock) : clock_(clock) {}
  std::optional<std::string> emit_all(std::string_view name, std::string_view payload) override {
    EXPECT_EQ(name, "incoming-data");
    sent.push_back({payload.size(), clock_.now, payload.ends_with("true}")});
    return std::nullopt;
  }
  std::vector<Sent> sent;

 private:
  const ManualClock& clock_;
};

FileData record_of_size(std::size_t index, std::size_t path_bytes) {
  std::string path = "/m/" + std::to_string(index) + "/";
  path.resize(std::max(path.size(), path_bytes), 'p');
  return {path.substr(path.rfind('/') + 1), path, EntryKind::file, false};
}

struct ArrivalPattern {
  const char* name;
  std::size_t matches;
  milliseconds gap;             // between two matches
  std::size_t path_bytes;       // size of each match's path
  std::size_t entries_between;  // walked entries without a match between two matches
};

TEST(SearchEvents, StayWithinEightTimesTheFinalEventForAnyArrivalPattern) {
  const ArrivalPattern patterns[] = {
      {"instant flood", 100'000, milliseconds(0), 60, 0},
      {"steady trickle", 3'000, milliseconds(250), 60, 3},
      {"slow drip", 400, milliseconds(4000), 80, 10},
      {"growing paths", 20'000, milliseconds(1), 20, 1},
      {"single match", 1, milliseconds(0), 40, 0},
  };
  for (const ArrivalPattern& pattern : patterns) {
    ManualClock clock;
    CountingEmitter emitter(clock);
    SearchEvents events(emitter, clock.reader());
    for (std::size_t index = 0; index < pattern.matches; ++index) {
      ASSERT_FALSE(events.add_match(record_of_size(index, pattern.path_bytes + index % 7)));
      if (index == 0) {
        ASSERT_EQ(emitter.sent.size(), 1u) << pattern.name << ": the first match goes out at once";
      }
      for (std::size_t step = 0; step < pattern.entries_between; ++step) {
        clock.now += pattern.gap / (pattern.entries_between + 1);
        ASSERT_FALSE(events.poll());
      }
      clock.now +=
          pattern.gap - pattern.entries_between * (pattern.gap / (pattern.entries_between + 1));
    }
    ASSERT_FALSE(events.finish());

    const auto& sent = emitter.sent;
    ASSERT_GE(sent.size(), 2u);
    std::size_t total = 0;
    for (const auto& event : sent) total += event.bytes;
    const std::size_t final_bytes = sent.back().bytes;
    EXPECT_TRUE(sent.back().done) << pattern.name;
    EXPECT_LE(total, 8 * final_bytes) << pattern.name;
    // The page applies list events only: the last one holds every match.
    EXPECT_FALSE(sent[sent.size() - 2].done);
    EXPECT_EQ(sent[sent.size() - 2].bytes, final_bytes + 1) << pattern.name;  // false vs true
    // Far fewer events than matches once there are many.
    const double bound = 3 * std::log2(static_cast<double>(pattern.matches) + 1) + 16;
    EXPECT_LE(static_cast<double>(sent.size()), bound) << pattern.name;
  }
}

TEST(SearchEvents, UpdateAboutEverySecondWhileMatchesTrickleIn) {
  ManualClock clock;
  CountingEmitter emitter(clock);
  SearchEvents events(emitter, clock.reader());
  // One match every 250 ms for ten seconds, a walked entry every 50 ms.
  for (std::size_t index = 0; index < 40; ++index) {
    ASSERT_FALSE(events.add_match(record_of_size(index, 60)));
    for (int step = 0; step < 5; ++step) {
      clock.now += milliseconds(50);
      ASSERT_FALSE(events.poll());
    }
  }
  // Within the budget the page waits at most a second (plus one entry's step) for news.
  std::size_t checked = 0;
  for (std::size_t at = 1; at < emitter.sent.size(); ++at) {
    if (emitter.sent[at].at > steady_clock::time_point{} + std::chrono::seconds(6)) break;
    EXPECT_LE(emitter.sent[at].at - emitter.sent[at - 1].at, milliseconds(1050));
    ++checked;
  }
  EXPECT_GE(checked, 5u);
}

std::vector<std::size_t> data_sizes(const std::vector<EmittedEvent>& events) {
  std::vector<std::size_t> sizes;
  for (const EmittedEvent& event : events) {
    rapidjson::Document payload;
    payload.Parse(event.payload_json.c_str());
    sizes.push_back(payload["data"].Size());
  }
  return sizes;
}

TEST(SearchEvents, SendExactPayloadsAndCloseWithTheUnsentMatches) {
  ManualClock clock;  // never moves: only growth sends events
  RecordingEmitter emitter;
  SearchEvents events(emitter, clock.reader());
  std::vector<FileData> records;
  for (std::size_t index = 0; index < 5; ++index) {
    records.push_back(record_of_size(index, 40));
    ASSERT_FALSE(events.add_match(records.back()));
  }
  ASSERT_FALSE(events.finish());
  const auto sent = emitter.events();
  // At once for the first, when the bytes doubled, the unsent rest, then the end.
  EXPECT_EQ(data_sizes(sent), (std::vector<std::size_t>{1, 3, 5, 5}));
  EXPECT_EQ(sent.back().payload_json, payload_json(records, true));
  EXPECT_EQ(sent[2].payload_json, payload_json(records, false));
  EXPECT_EQ(sent[0].payload_json, payload_json({records[0]}, false));
}

TEST(SearchEvents, SendAWaitingMatchOnceASecondHasPassed) {
  ManualClock clock;
  RecordingEmitter emitter;
  SearchEvents events(emitter, clock.reader());
  ASSERT_FALSE(events.add_match(record_of_size(0, 40)));
  clock.now += milliseconds(500);
  ASSERT_FALSE(events.add_match(record_of_size(1, 40)));
  ASSERT_FALSE(events.poll());
  EXPECT_EQ(emitter.events().size(), 1u);
  clock.now += milliseconds(500);
  ASSERT_FALSE(events.poll());
  EXPECT_EQ(data_sizes(emitter.events()), (std::vector<std::size_t>{1, 2}));
  ASSERT_FALSE(events.finish());
  EXPECT_EQ(data_sizes(emitter.events()), (std::vector<std::size_t>{1, 2, 2}));  // nothing unsent
}

TEST(SearchEvents, WithoutMatchesSendOnlyTheEmptyFinalEvent) {
  ManualClock clock;
  RecordingEmitter emitter;
  SearchEvents events(emitter, clock.reader());
  clock.now += std::chrono::seconds(5);
  ASSERT_FALSE(events.poll());
  ASSERT_FALSE(events.finish());
  const auto sent = emitter.events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "incoming-data");
  EXPECT_EQ(sent[0].payload_json, R"({"data":[],"done":true})");
}

TEST(SearchEvents, ReportTheEmittersErrorText) {
  ManualClock clock;
  RecordingEmitter emitter;
  emitter.fail_from(1, "window gone");
  SearchEvents events(emitter, clock.reader());
  EXPECT_FALSE(events.add_match(record_of_size(0, 40)));
  EXPECT_FALSE(events.add_match(record_of_size(1, 40)));  // not due yet: nothing sent
  EXPECT_EQ(events.add_match(record_of_size(2, 40)), "window gone");
}

}  // namespace
}  // namespace tarnwick::testing
