// Tests of a search's "incoming-data" stream: pieces sent as the page takes them, each match once,
// and the walk paused while the page is behind.
#include "core/search_events.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/recording_fakes.hpp"

namespace tarnwick::testing {
namespace {

FileData match(std::size_t index) {
  const std::string name = "match-" + std::to_string(index) + ".txt";
  return {name, "/walk/" + std::to_string(index % 7) + "/" + name, EntryKind::file, false};
}

std::vector<std::size_t> piece_sizes(const std::vector<SentPiece>& pieces) {
  std::vector<std::size_t> sizes;
  for (const SentPiece& piece : pieces) sizes.push_back(joined_records({piece}).size());
  return sizes;
}

std::vector<bool> last_flags(const std::vector<SentPiece>& pieces) {
  std::vector<bool> flags;
  for (const SentPiece& piece : pieces) flags.push_back(piece.last);
  return flags;
}

// Pieces that go as soon as the page is ready, however small.
constexpr std::chrono::milliseconds kNoGap{0};

TEST(SearchEvents, APageThatKeepsUpGetsEachMatchAtOnceThenAnEmptyLastPiece) {
  RecordingEmitter emitter;
  SearchEvents events(emitter, std::nullopt, nullptr, kNoGap);
  std::vector<FileData> matches;
  for (std::size_t index = 0; index < 3; ++index) {
    matches.push_back(match(index));
    ASSERT_FALSE(events.add_match(matches.back()));
  }
  ASSERT_FALSE(events.poll());
  ASSERT_FALSE(events.finish());
  const auto pieces = emitter.pieces();
  EXPECT_EQ(emitter.streams(), 1u);
  EXPECT_EQ(piece_sizes(pieces), (std::vector<std::size_t>{1, 1, 1, 0}));
  EXPECT_EQ(last_flags(pieces), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(pieces[0].name, "incoming-data");
  EXPECT_EQ(records_json(joined_records(pieces)), records_json(matches));
}

TEST(SearchEvents, MatchesWaitWhileThePageIsBehindAndGoTogetherOnceItCatchesUp) {
  RecordingEmitter emitter;
  emitter.hold_pieces(true);
  SearchEvents events(emitter, std::nullopt, nullptr, kNoGap);
  std::vector<FileData> matches;
  const auto add = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      matches.push_back(match(matches.size()));
      ASSERT_FALSE(events.add_match(matches.back()));
    }
  };
  add(4);  // the first goes at once, the other three wait
  ASSERT_FALSE(events.poll());
  EXPECT_EQ(piece_sizes(emitter.pieces()), (std::vector<std::size_t>{1}));
  emitter.take_pieces();
  ASSERT_FALSE(events.poll());  // a walked entry that is no match sends what waits
  EXPECT_EQ(piece_sizes(emitter.pieces()), (std::vector<std::size_t>{1, 3}));
  ASSERT_FALSE(events.poll());
  add(2);
  // The last piece goes even though the page never took the one before it.
  ASSERT_FALSE(events.finish());
  const auto pieces = emitter.pieces();
  EXPECT_EQ(piece_sizes(pieces), (std::vector<std::size_t>{1, 3, 2}));
  EXPECT_EQ(last_flags(pieces), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(records_json(joined_records(pieces)), records_json(matches));
}

// After the first piece, a small one waits for more matches until the gap since the piece
// before it has passed or it has grown to kMinPieceBytes; the walk's end sends it at once.
TEST(SearchEvents, SmallPiecesGatherMatchesForAMomentAfterTheFirst) {
  const auto add = [](SearchEvents& events, std::vector<FileData>& matches, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      matches.push_back(match(matches.size()));
      ASSERT_FALSE(events.add_match(matches.back()));
    }
  };
  {
    RecordingEmitter emitter;
    SearchEvents events(emitter, std::nullopt, nullptr, std::chrono::hours{1});
    std::vector<FileData> matches;
    add(events, matches, 3);
    ASSERT_FALSE(events.poll());
    EXPECT_EQ(piece_sizes(emitter.pieces()), (std::vector<std::size_t>{1}));
    ASSERT_FALSE(events.finish());
    EXPECT_EQ(piece_sizes(emitter.pieces()), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(records_json(joined_records(emitter.pieces())), records_json(matches));
  }
  {
    // Once the gap has passed, the next walked entry sends what waits.
    RecordingEmitter emitter;
    SearchEvents events(emitter, std::nullopt, nullptr, std::chrono::milliseconds{20});
    std::vector<FileData> matches;
    add(events, matches, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds{25});
    ASSERT_FALSE(events.poll());
    EXPECT_EQ(records_json(joined_records(emitter.pieces())), records_json(matches));
    EXPECT_FALSE(emitter.pieces().back().last);
  }
  {
    // However long the gap, a piece that has grown large goes.
    RecordingEmitter emitter;
    SearchEvents events(emitter, std::nullopt, nullptr, std::chrono::hours{1});
    std::size_t added = 0;
    while (emitter.pieces().size() < 2) {
      ASSERT_FALSE(events.add_match(match(added++)));
      ASSERT_LT(added, 100000u);
    }
    const std::vector<SentPiece> sent = emitter.pieces();
    EXPECT_EQ(piece_sizes(sent)[0], 1u);
    EXPECT_GE(sent[1].piece.text.size(), kMinPieceBytes);
    EXPECT_LT(sent[1].piece.text.size(), kMinPieceBytes + 1024);
  }
}

TEST(SearchEvents, WithoutMatchesOnlyAnEmptyLastPiece) {
  RecordingEmitter emitter;
  SearchEvents events(emitter);
  ASSERT_FALSE(events.poll());
  ASSERT_FALSE(events.finish());
  const auto pieces = emitter.pieces();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].last);
  EXPECT_EQ(pieces[0].piece.form, ValueForm::compact_records);
  EXPECT_TRUE(joined_records(pieces).empty());
}

// However fast the page takes pieces, each match crosses once: the pieces together weigh no
// more than 1.1 times the plain JSON of the final list (the compact form weighs far less).
TEST(SearchEvents, EachMatchCrossesOnceWhateverThePagesPace) {
  const struct {
    const char* pace;
    std::size_t take_every;  // the page takes what was sent after this many matches; 0: never
  } rows[] = {{"keeps up", 1}, {"every 100 matches", 100}, {"every 7,000", 7000}, {"never", 0}};
  for (const auto& row : rows) {
    RecordingEmitter emitter;
    emitter.hold_pieces(true);
    SearchEvents events(emitter);
    std::vector<FileData> matches;
    for (std::size_t index = 0; index < 12'000; ++index) {
      matches.push_back(match(index));
      ASSERT_FALSE(events.add_match(matches.back()));
      if (row.take_every > 0 && index % row.take_every == 0) emitter.take_pieces();
      ASSERT_FALSE(events.poll());
    }
    ASSERT_FALSE(events.finish());
    const auto pieces = emitter.pieces();
    std::size_t bytes = 0;
    for (const SentPiece& piece : pieces) bytes += piece.piece.text.size();
    const std::string final_json = records_json(matches);
    EXPECT_EQ(records_json(joined_records(pieces)), final_json) << row.pace;
    EXPECT_LE(bytes * 10, final_json.size() * 11) << row.pace;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].last, i + 1 == pieces.size()) << row.pace;
    }
    if (row.take_every == 0) {
      EXPECT_EQ(piece_sizes(pieces), (std::vector<std::size_t>{1, 11'999}));
    }
  }
}

// A page that falls behind a fast walk gets pieces of at most kPieceBytes (plus the one match
// that filled it), which it can take in without stalling; the walk waits for a slow page, and
// once it is over the pieces left follow one by one as the page takes them. A stopped search
// (its page reloaded meanwhile) never waits during its walk.
TEST(SearchEvents, AfterTheWalkFullPiecesFollowOneByOneAsThePageTakesThem) {
  const struct {
    const char* page;
    bool takes_when_waited_for;
    bool stopped;
    std::size_t waits;  // 0: as many as pieces after the first
  } rows[] = {{"slow", true, false, 0}, {"reloaded, never taking any", false, true, 1}};
  for (const auto& row : rows) {
    RecordingEmitter emitter;
    emitter.hold_pieces(true);
    emitter.take_when_waited_for(row.takes_when_waited_for);
    const StopFlag stop(row.stopped);
    SearchEvents events(emitter, std::nullopt, &stop);
    std::vector<FileData> matches;
    for (std::size_t index = 0; index < 60'000; ++index) {
      matches.push_back(match(index));
      ASSERT_FALSE(events.add_match(matches.back()));
    }
    if (row.stopped) {
      EXPECT_EQ(emitter.pieces().size(), 1u) << row.page << ": a stopped walk does not wait";
    } else {
      EXPECT_GT(emitter.pieces().size(), 1u) << row.page << ": the walk waits for the page";
    }
    ASSERT_FALSE(events.finish());
    const auto pieces = emitter.pieces();
    ASSERT_GE(pieces.size(), 4u) << row.page;
    for (const SentPiece& piece : pieces) {
      EXPECT_LE(piece.piece.text.size(), kPieceBytes + 100) << row.page;
    }
    EXPECT_EQ(emitter.waits(), row.waits == 0 ? pieces.size() - 1 : row.waits) << row.page;
    EXPECT_EQ(last_flags(pieces).back(), true);
    EXPECT_EQ(records_json(joined_records(pieces)), records_json(matches)) << row.page;
  }
}

// The matches one full piece holds.
std::size_t matches_per_piece() {
  CompactRecords records;
  std::size_t count = 0;
  while (records.text_size() < kPieceBytes) records.add(match(count++));
  return count;
}

// A page that takes nothing pauses the walk once kMaxWaitingPieces full pieces wait: the
// matches kept stay bounded however long the walk would go on, until the search is stopped.
TEST(SearchEvents, AWalkPausesWhileThePageIsBehindUntilItIsStopped) {
  RecordingEmitter emitter;
  emitter.hold_pieces(true);
  StopFlag stop(false);
  SearchEvents events(emitter, std::nullopt, &stop);
  constexpr std::size_t kMatches = 60'000;
  std::atomic<std::size_t> added = 0;
  std::thread walk([&] {
    for (std::size_t index = 0; index < kMatches; ++index) {
      ASSERT_FALSE(events.add_match(match(index)));
      ++added;
    }
  });
  // Paused: the walk waits for the page again and again, and adds nothing meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (emitter.waits() < 100 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_GE(emitter.waits(), 100u) << "the walk never paused";
  const std::size_t at_pause = added.load();
  const std::size_t waits_at_pause = emitter.waits();
  while (emitter.waits() < waits_at_pause + 100 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(added.load(), at_pause);
  EXPECT_LE(at_pause, (kMaxWaitingPieces + 1) * matches_per_piece());
  EXPECT_EQ(emitter.pieces().size(), 1u);

  stop.store(true);
  walk.join();
  EXPECT_EQ(added.load(), kMatches);
  ASSERT_FALSE(events.finish());
  EXPECT_EQ(joined_records(emitter.pieces()).size(), kMatches);
}

TEST(SearchEvents, ReportTheEmittersErrorText) {
  RecordingEmitter emitter;
  emitter.fail_from(1, "window gone");
  SearchEvents events(emitter, std::nullopt, nullptr, kNoGap);
  EXPECT_FALSE(events.add_match(match(0)));
  EXPECT_EQ(events.add_match(match(1)), "window gone");
  EXPECT_EQ(events.finish(), "window gone");
}

}  // namespace
}  // namespace tarnwick::testing
