#include "core/search_events.hpp"

#include <gtest/gtest.h>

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

TEST(SearchEvents, APageThatKeepsUpGetsEachMatchAtOnceThenAnEmptyLastPiece) {
  RecordingEmitter emitter;
  SearchEvents events(emitter);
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
  SearchEvents events(emitter);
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
// that filled it), which it can take in without stalling; once the walk is over they follow
// one by one as it takes them.
TEST(SearchEvents, AfterTheWalkFullPiecesFollowOneByOneAsThePageTakesThem) {
  const struct {
    const char* page;
    bool takes_when_waited_for;
    std::size_t waits;  // 0: as many as pieces after the first
  } rows[] = {{"slow", true, 0}, {"reloaded, never taking any", false, 1}};
  for (const auto& row : rows) {
    RecordingEmitter emitter;
    emitter.hold_pieces(true);
    emitter.take_when_waited_for(row.takes_when_waited_for);
    SearchEvents events(emitter);
    std::vector<FileData> matches;
    for (std::size_t index = 0; index < 60'000; ++index) {
      matches.push_back(match(index));
      ASSERT_FALSE(events.add_match(matches.back()));
    }
    EXPECT_EQ(emitter.pieces().size(), 1u) << row.page << ": the walk does not wait";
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

TEST(SearchEvents, ReportTheEmittersErrorText) {
  RecordingEmitter emitter;
  emitter.fail_from(1, "window gone");
  SearchEvents events(emitter);
  EXPECT_FALSE(events.add_match(match(0)));
  EXPECT_EQ(events.add_match(match(1)), "window gone");
  EXPECT_EQ(events.finish(), "window gone");
}

}  // namespace
}  // namespace tarnwick::testing
