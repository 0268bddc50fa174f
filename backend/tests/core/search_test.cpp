// The recursive search: its matches, pieces, output lines, errors and stopping, on fixture
// trees.
#include "core/search.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>

#include "core/commands.hpp"
#include "tests/core/search_test_support.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"
#include "util/json.hpp"
#include "util/standard_output.hpp"

namespace tarnwick::testing {
namespace {

// Keeps what a search writes, in one log so that the order of the two streams shows.
class RecordingOutput : public SearchOutput {
 public:
  // A block may carry many lines; cutting it at the newlines lets tests compare lines whatever the
  // block sizes were. For "a\nb\n" the log gains a and then b, without the newlines, and blocks
  // grows by one.
  void write_lines(std::string_view lines) override {
    EXPECT_TRUE(lines.ends_with('\n')) << "a block must hold whole lines";
    ++blocks;
    for (std::size_t start = 0; start < lines.size();) {
      const std::size_t end = lines.find('\n', start);
      log.push_back(std::string(lines.substr(start, end - start)));
      start = end + 1;
    }
  }
  // The prefix keeps an error apart from a standard output line with the same text and lets a test
  // check its place among the paths.
  void write_error(std::string_view line) override {
    log.push_back("stderr: " + std::string(line));
  }

  std::vector<std::string> log;
  // Counts write_lines calls, not lines, so a test can tell how well the search gathers its
  // output.
  std::size_t blocks = 0;
};

// Everything one search did, as text, so it can come back from an unprivileged child.
struct Transcript {
  std::vector<std::string> log;  // standard output lines, and "stderr: " lines in place
  // One entry per piece sent: 1 for the last piece or 0 for another, followed by the piece's text.
  std::vector<std::string> events;
  std::optional<std::string> failure;

  // Writes each string as its length, a colon and its bytes, so that newlines, colons or digits in
  // a path cannot be taken for structure. The order is the line count, the lines, the event count,
  // the events and the failure. A log of the single line a, with no events and no failure, becomes
  // 1:11:a1:01:0.
  std::string encode() const {
    std::string text;
    const auto put = [&](const std::string& piece) {
      text += std::to_string(piece.size()) + ":" + piece;
    };
    put(std::to_string(log.size()));
    for (const auto& line : log) put(line);
    put(std::to_string(events.size()));
    for (const auto& event : events) put(event);
    // The leading digit keeps a failure with an empty text apart from no failure.
    put(failure ? "1" + *failure : "0");
    return text;
  }

  // Reads back what encode wrote, in the same order; a field added to one must be added to the
  // other at the same place.
  static Transcript decode(const std::string& text) {
    std::size_t at = 0;
    // Each call returns the next string and moves at past it. At the start of 1:a1:0 the colon is
    // at 1 and the length is 1, so a is returned and at becomes 3.
    const auto take = [&] {
      const std::size_t colon = text.find(':', at);
      const std::size_t length = std::stoul(text.substr(at, colon - at));
      at = colon + 1 + length;
      return text.substr(colon + 1, length);
    };
    Transcript transcript;
    for (std::size_t n = std::stoul(take()); n > 0; --n) transcript.log.push_back(take());
    for (std::size_t n = std::stoul(take()); n > 0; --n) transcript.events.push_back(take());
    const std::string failure = take();
    if (failure[0] == '1') transcript.failure = failure.substr(1);
    return transcript;
  }
};

// Runs one search in the calling process against a recording page and output and packs what they
// saw into a Transcript. fail_from_event counts sends from 0, so 0 makes the very first piece
// fail. The search is unnamed and has no stop flag.
Transcript run_recorded(const std::string& query, const std::string& start,
                        std::optional<std::size_t> fail_from_event, MatchRule rule = {},
                        bool include_hidden = false) {
  RecordingEmitter emitter;
  if (fail_from_event) emitter.fail_from(*fail_from_event, "window closed");
  RecordingOutput output;
  auto result =
      run_search(query, start, {emitter, output, nullptr, std::nullopt, rule, include_hidden});
  Transcript transcript;
  transcript.log = output.log;
  for (const SentPiece& piece : emitter.pieces()) {
    EXPECT_EQ(piece.name, "incoming-data");
    EXPECT_EQ(piece.piece.form, ValueForm::compact_records);
    transcript.events.push_back((piece.last ? "1" : "0") + piece.piece.text);
  }
  if (!result.ok()) transcript.failure = result.error();
  return transcript;
}

constexpr const char* kAll = "*";  // every produced path matches

// Rows name the fields they set and take the defaults for the rest. Designated initializers must
// follow the order of declaration, so moving a field here can stop rows from compiling. An empty
// matches means that no match is expected, not that matches go unchecked.
struct SearchRow {
  std::string title{};
  std::string start{};  // "{root}" is replaced by the fixture's directory
  std::string query{};  // "{base}" is replaced by the fixture directory's own name
  std::vector<std::string> produced{};
  std::vector<std::string> matches{};  // or {kAll}
  // Given without the leading "Error getting entry: ", which the test adds.
  std::vector<std::string> errors{};   // right after the line `error_after`, or first
  std::string error_after{};
  // Keys are what follows the fixture directory's path, so "" is the directory itself and /docs a
  // folder in it. Matches without a key have their type unchecked.
  std::map<std::string, std::string> file_types{};  // by path below the fixture directory
  bool unprivileged = false;
  std::optional<std::size_t> fail_from_event{};
  MatchRule rule{};  // the full-path rule unless a row chooses another
  bool include_hidden = false;
  std::string failure{};  // the answer's failure text of a search that ends its stream
};

// Lets the test framework print a failing row by its title rather than as raw bytes.
std::ostream& operator<<(std::ostream& stream, const SearchRow& row) {
  return stream << row.title;
}

// Puts the fixture's real path into a text: with root /tmp/x1, {root}/docs becomes /tmp/x1/docs
// and {base} becomes x1. Looking starts over after each replacement and stops when the key is
// gone, so the root must not hold either key itself.
std::string fill(std::string text, const std::string& root) {
  const std::string base = root.substr(root.rfind('/') + 1);
  for (const auto& [key, value] : {std::pair{"{root}", root}, std::pair{"{base}", base}}) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) {
      text.replace(at, std::string_view(key).size(), value);
    }
  }
  return text;
}

std::vector<std::string> fill_all(const std::vector<std::string>& texts, const std::string& root) {
  std::vector<std::string> filled;
  for (const auto& text : texts) filled.push_back(fill(text, root));
  return filled;
}

class SearchTable : public ::testing::TestWithParam<SearchRow> {};

// Runs one row on a fresh fixture tree and compares the log, the answer and the pieces with it.
// The expected order is read from the disk with read_order_paths and not taken from the row,
// because a file system may return a directory's entries in any order.
TEST_P(SearchTable, ProducesLinesEventsAndErrors) {
  const SearchRow& row = GetParam();
  TempDir dir;
  make_search_tree(dir.path());
  // Only the rows that need it get the guarded folder, so kEverything does not list it.
  if (row.unprivileged) {
    make_file(dir / "guarded/open.txt");
    make_unreadable_dir(dir / "guarded");
  }
  const std::string root = dir.path();
  const std::string start = fill(row.start, root);
  const std::string query = fill(row.query, root);

  // Root can read a directory whatever its mode, so a permission error shows only in a process
  // without that privilege. What it recorded comes back as one string, hence encode there and
  // decode here.
  const Transcript transcript = row.unprivileged ? Transcript::decode(run_unprivileged([&] {
    return run_recorded(query, start, row.fail_from_event, row.rule, row.include_hidden).encode();
  }))
                                                 : run_recorded(query, start, row.fail_from_event,
                                                                row.rule, row.include_hidden);

  // Standard output: every produced path in walk order, errors in place, then the end line.
  const auto produced = keep_only(read_order_paths(start), fill_all(row.produced, root));
  // keep_only leaves out a path of the row that the reading order does not hold, so without this
  // check a mistyped path would just shorten the expectation.
  ASSERT_EQ(produced.size(), row.produced.size()) << "fixture paths missing";
  std::vector<std::string> expected_log = produced;
  auto error_at = expected_log.begin();
  if (!row.error_after.empty()) {
    // error_after has to be one of the produced paths, as the place after it is used without a
    // check.
    error_at = std::find(expected_log.begin(), expected_log.end(), fill(row.error_after, root)) + 1;
  }
  // insert returns the place of the new line and can make older iterators invalid, so error_at is
  // taken from it afresh; the added 1 keeps several errors in the row's order.
  for (const auto& error : row.errors) {
    error_at =
        expected_log.insert(error_at, "stderr: Error getting entry: " + fill(error, root)) + 1;
  }
  const bool completes = !row.fail_from_event;
  // The end line is expected even when a bad start makes the search fail; only a failed send
  // leaves it out.
  if (completes) expected_log.push_back("Done searching");
  EXPECT_EQ(transcript.log, expected_log);

  // The answer.
  if (completes && row.failure.empty()) {
    EXPECT_FALSE(transcript.failure) << *transcript.failure;
  } else if (completes) {
    // An absent failure compares unequal to any text, so a search that wrongly succeeds is caught
    // here too.
    EXPECT_EQ(transcript.failure, fill(row.failure, root));
  } else {
    EXPECT_EQ(transcript.failure, "Error getting data: window closed");
  }

  // Events: pieces of one stream that carry every match once, in walk order; the last piece,
  // sent after the walk, ends the stream. The fake page takes every piece at once, so each
  // match goes out as soon as it is found.
  // Matches come in walk order, which is the order the system reads each directory in.
  const std::vector<std::string> matches = row.matches == std::vector<std::string>{kAll}
                                               ? produced
                                               : keep_only(produced, fill_all(row.matches, root));
  ASSERT_EQ(matches.size(),
            row.matches == std::vector<std::string>{kAll} ? produced.size() : row.matches.size())
      << "every match must be a produced path";
  std::vector<FileData> found;
  bool ended = false;
  for (const std::string& piece : transcript.events) {
    // ended still holds the flag of the piece before, so this check must come before the next line
    // sets it.
    ASSERT_FALSE(ended) << "nothing may follow the last piece";
    ended = piece[0] == '1';
    const auto records = read_compact_records(std::string_view(piece).substr(1));
    ASSERT_TRUE(records) << piece;
    // The last piece is left out of this check: it may carry no match or several.
    if (!ended) {
      EXPECT_EQ(records->size(), 1u) << "a match goes out as soon as it is found";
    }
    found.insert(found.end(), records->begin(), records->end());
  }
  // After a failed send the pieces are an incomplete record, so the matches are not compared; the
  // log and the answer were checked above.
  if (!completes) {
    EXPECT_FALSE(ended) << "a failed emit ends the search without its last piece";
    return;
  }
  ASSERT_TRUE(ended);
  std::vector<std::string> found_paths;
  for (const FileData& record : found) {
    found_paths.push_back(record.full_path);
    // For a start written with a trailing slash, such as {root}/docs/, this expects an empty name.
    EXPECT_EQ(record.name, record.full_path.substr(record.full_path.rfind('/') + 1));
    EXPECT_FALSE(record.is_dot_file);
    const auto type = row.file_types.find(record.full_path.substr(root.size()));
    if (type != row.file_types.end()) {
      EXPECT_EQ(entry_kind_text(record.kind), type->second) << record.full_path;
    }
  }
  EXPECT_EQ(found_paths, matches);
}

// Paths a search of the whole fixture writes when hidden entries are left out; one that is walked
// but not listed fails the rows that use this list. The order here is free, as the test takes it
// from the disk, with one exception: DeeperThanTheStreamLimit uses the last 25, which are nest and
// its 12 nested folders with one file in each (1 + 12 * 2), so new paths belong above nest.
const std::vector<std::string> kEverything = {
    "{root}",
    "{root}/docs",
    "{root}/docs/notes.txt",
    "{root}/docs/deep",
    "{root}/docs/deep/a.txt",
    "{root}/readme.md",
    "{root}/empty",
    "{root}/project",
    "{root}/project/src",
    "{root}/project/src/app.js",
    "{root}/project/Node_modules",
    "{root}/project/Node_modules/kept.js",
    "{root}/project/lib",
    "{root}/cloud",
    "{root}/cloud/OneDrive-Elsewhere",
    "{root}/cloud/OneDrive-Elsewhere/doc.txt",
    "{root}/links",
    "{root}/links/to_dir",
    "{root}/links/to_file",
    "{root}/links/broken",
    "{root}/special",
    "{root}/special/pipe",
    "{root}/nest",
    "{root}/nest/d01",
    "{root}/nest/d01/f",
    "{root}/nest/d01/d02",
    "{root}/nest/d01/d02/f",
    "{root}/nest/d01/d02/d03",
    "{root}/nest/d01/d02/d03/f",
    "{root}/nest/d01/d02/d03/d04",
    "{root}/nest/d01/d02/d03/d04/f",
    "{root}/nest/d01/d02/d03/d04/d05",
    "{root}/nest/d01/d02/d03/d04/d05/f",
    "{root}/nest/d01/d02/d03/d04/d05/d06",
    "{root}/nest/d01/d02/d03/d04/d05/d06/f",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/f",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/f",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/f",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/f",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/d11",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/d11/f",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/d11/d12",
    "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/d11/d12/f",
};

// Everything, and the hidden entries a search walks when asked to.
std::vector<std::string> everything_with_hidden() {
  std::vector<std::string> paths = kEverything;
  // Adding at the end is fine because the test takes the order from the disk. The link
  // .hidden_link is listed alone: a link below the start is not followed.
  for (const char* hidden : {"{root}/.hidden", "{root}/.config", "{root}/.config/settings.json",
                             "{root}/links/.hidden_link"}) {
    paths.push_back(hidden);
  }
  return paths;
}

constexpr MatchRule kNameRule{.names = true, .fold = true};

const std::vector<std::string> kDocs = {"{root}/docs", "{root}/docs/notes.txt", "{root}/docs/deep",
                                        "{root}/docs/deep/a.txt"};

// Gives kDocs as seen from another start: with {root}/links/to_dir for {root}/docs,
// {root}/docs/deep becomes {root}/links/to_dir/deep. Only the length of replaced is used, so it
// must be the beginning of the paths in kDocs.
std::vector<std::string> with_start(const std::string& start, const std::string& replaced) {
  std::vector<std::string> paths;
  for (std::string path : kDocs) {
    paths.push_back(path.replace(0, replaced.size(), start));
  }
  return paths;
}

// A link has its target's type, and one that leads nowhere is unknown, as is the pipe.
const std::map<std::string, std::string> kTypes = {
    {"", "dir"},
    {"/docs", "dir"},
    {"/readme.md", "file"},
    {"/links/to_dir", "dir"},
    {"/links/to_file", "file"},
    {"/links/broken", "unknown"},
    {"/special/pipe", "unknown"},
    {"/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/d11/d12/f", "file"},
};

// Some results follow from the walk's order of steps. In FailedFirstEmitStopsTheWalk the empty
// query matches the start, whose line is written before its send fails, so just that line appears.
// In FailedFinalEmitWritesNoDoneLine nothing matches, so the first send is the closing piece after
// the walk, and the paths are there without the end line. Docs/DEEP/ finds a.txt but not the
// folder deep, whose own path has no slash after it. A pruned start gives no line: below the
// folder .config nothing is walked either, while the contents of .hidden_link still are.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchTable,
    ::testing::Values(
        SearchRow{.title = "EmptyQueryMatchesEverythingInWalkOrder",
                  .start = "{root}",
                  .produced = kEverything,
                  .matches = {kAll},
                  .file_types = kTypes},
        SearchRow{.title = "QueryMatchesAnywhereInThePath",
                  .start = "{root}",
                  .query = "deep",
                  .produced = kEverything,
                  .matches = {"{root}/docs/deep", "{root}/docs/deep/a.txt"}},
        SearchRow{.title = "QueryInTheStartPathMatchesEverything",
                  .start = "{root}",
                  .query = "{base}",
                  .produced = kEverything,
                  .matches = {kAll}},
        SearchRow{.title = "QueryIsCaseSensitive",
                  .start = "{root}/docs",
                  .query = "NOTES",
                  .produced = kDocs},
        SearchRow{.title = "HiddenStartProducesNothing", .start = "{root}/.config"},
        SearchRow{.title = "NameRuleIgnoresTheStartPath",
                  .start = "{root}",
                  .query = "{base}",
                  .produced = kEverything,
                  .rule = kNameRule},
        SearchRow{.title = "NameRuleFoldsCaseAndMatchesNamesOnly",
                  .start = "{root}",
                  .query = "DEEP",
                  .produced = kEverything,
                  .matches = {"{root}/docs/deep"},
                  .rule = kNameRule},
        SearchRow{.title = "SlashQueryMatchesThePathBelowTheStart",
                  .start = "{root}",
                  .query = "Docs/DEEP/",
                  .produced = kEverything,
                  .matches = {"{root}/docs/deep/a.txt"},
                  .rule = kNameRule},
        SearchRow{.title = "GlobMatchesWholeNames",
                  .start = "{root}",
                  .query = "*.TXT",
                  .produced = kEverything,
                  .matches = {"{root}/docs/notes.txt", "{root}/docs/deep/a.txt",
                              "{root}/cloud/OneDrive-Elsewhere/doc.txt"},
                  .rule = kNameRule},
        SearchRow{.title = "HiddenFoldersWalkedWhenIncludedOtherPrunesKept",
                  .start = "{root}",
                  .query = "SETTINGS",
                  .produced = everything_with_hidden(),
                  .matches = {"{root}/.config/settings.json"},
                  .rule = kNameRule,
                  .include_hidden = true},
        SearchRow{.title = "HiddenStartWalkedWhenIncluded",
                  .start = "{root}/.config",
                  .query = "json",
                  .produced = {"{root}/.config", "{root}/.config/settings.json"},
                  .matches = {"{root}/.config/settings.json"},
                  .rule = kNameRule,
                  .include_hidden = true},
        SearchRow{.title = "MissingStartIsOneError",
                  .start = "{root}/missing",
                  .query = "missing",
                  .errors = {"IO error for operation on {root}/missing: No such file or directory "
                             "(os error 2)"},
                  .failure = "Error getting entry: IO error for operation on {root}/missing: No "
                             "such file or directory (os error 2)"},
        SearchRow{.title = "EmptyStartIsOneError",
                  .start = "",
                  .errors = {"IO error for operation on : No such file or directory (os error 2)"},
                  .failure = "Error getting entry: IO error for operation on : No such file or "
                             "directory (os error 2)"},
        SearchRow{.title = "StartThatIsNoDirectoryFailsTheSearch",
                  .start = "{root}/readme.md/",
                  .errors = {"IO error for operation on {root}/readme.md/: Not a directory (os "
                             "error 20)"},
                  .failure = "Error getting entry: IO error for operation on {root}/readme.md/: "
                             "Not a directory (os error 20)"},
        SearchRow{
            .title = "UnreadableStartIsProducedThenFailsTheSearch",
            .start = "{root}/guarded/locked",
            .produced = {"{root}/guarded/locked"},
            .matches = {kAll},
            .errors = {"IO error for operation on {root}/guarded/locked: Permission denied "
                       "(os error 13)"},
            .error_after = "{root}/guarded/locked",
            .unprivileged = true,
            .failure = "Error getting entry: IO error for operation on {root}/guarded/locked: "
                       "Permission denied (os error 13)"},
        SearchRow{.title = "TrailingSlashKeptAndJoinedWithOneSlash",
                  .start = "{root}/docs/",
                  .produced = {"{root}/docs/", "{root}/docs/notes.txt", "{root}/docs/deep",
                               "{root}/docs/deep/a.txt"},
                  .matches = {kAll}},
        SearchRow{
            .title = "NodeModulesPrunedAtAnyDepthButNotOtherCases",
            .start = "{root}/project",
            .query = "_modules",
            .produced = {"{root}/project", "{root}/project/src", "{root}/project/src/app.js",
                         "{root}/project/Node_modules", "{root}/project/Node_modules/kept.js",
                         "{root}/project/lib"},
            .matches = {"{root}/project/Node_modules", "{root}/project/Node_modules/kept.js"}},
        SearchRow{.title = "OnlyTheOneOneDriveFolderIsPruned",
                  .start = "{root}/cloud",
                  .query = "OneDrive",
                  .produced = {"{root}/cloud", "{root}/cloud/OneDrive-Elsewhere",
                               "{root}/cloud/OneDrive-Elsewhere/doc.txt"},
                  .matches = {"{root}/cloud/OneDrive-Elsewhere",
                              "{root}/cloud/OneDrive-Elsewhere/doc.txt"}},
        SearchRow{.title = "LinksAreProducedNotDescended",
                  .start = "{root}/links",
                  .produced = {"{root}/links", "{root}/links/to_dir", "{root}/links/to_file",
                               "{root}/links/broken"},
                  .matches = {kAll},
                  .file_types = {{"/links", "dir"},
                                 {"/links/to_dir", "dir"},
                                 {"/links/to_file", "file"},
                                 {"/links/broken", "unknown"}}},
        SearchRow{.title = "StartLinkIsDescended",
                  .start = "{root}/links/to_dir",
                  .produced = with_start("{root}/links/to_dir", "{root}/docs"),
                  .matches = {kAll},
                  .file_types = {{"/links/to_dir", "dir"}}},
        SearchRow{
            .title = "PrunedStartLinkStillHasItsContentsWalked",
            .start = "{root}/links/.hidden_link",
            .produced = {"{root}/links/.hidden_link/notes.txt", "{root}/links/.hidden_link/deep",
                         "{root}/links/.hidden_link/deep/a.txt"},
            .matches = {kAll}},
        SearchRow{.title = "DanglingStartLinkIsAnEntry",
                  .start = "{root}/links/broken",
                  .produced = {"{root}/links/broken"},
                  .matches = {kAll},
                  .file_types = {{"/links/broken", "unknown"}}},
        SearchRow{.title = "DeeperThanTheStreamLimit",
                  .start = "{root}/nest",
                  .query = "d12",
                  .produced = std::vector<std::string>(kEverything.end() - 25, kEverything.end()),
                  .matches = {"{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/d11/d12",
                              "{root}/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/d11/d12/f"}},
        SearchRow{
            .title = "UnreadableDirectoryIsProducedThenItsError",
            .start = "{root}/guarded",
            .produced = {"{root}/guarded", "{root}/guarded/locked", "{root}/guarded/open.txt"},
            .matches = {kAll},
            .errors = {"IO error for operation on {root}/guarded/locked: Permission denied "
                       "(os error 13)"},
            .error_after = "{root}/guarded/locked",
            .unprivileged = true},
        SearchRow{.title = "FailedFirstEmitStopsTheWalk",
                  .start = "{root}/docs",
                  .produced = {"{root}/docs"},
                  .fail_from_event = 0},
        SearchRow{.title = "FailedFinalEmitWritesNoDoneLine",
                  .start = "{root}/docs",
                  .query = "no such text",
                  .produced = kDocs,
                  .fail_from_event = 0}),
    [](const ::testing::TestParamInfo<SearchRow>& info) { return info.param.title; });

TEST(SearchFiles, WritesWholeLineBlocksNotALinePerCall) {
  TempDir dir;
  for (int index = 0; index < 3000; ++index) {
    make_file(dir / ("many/file-with-a-rather-long-name-" + std::to_string(index)));
  }
  const Transcript transcript = run_recorded("", dir / "many", std::nullopt);
  // The 3000 files, the folder many itself and the end line.
  EXPECT_EQ(transcript.log.size(), 3002u);
  RecordingEmitter emitter;
  emitter.hold_pieces(true);  // a page that has not caught up with the first piece
  RecordingOutput output;
  ASSERT_TRUE(run_search("", dir / "many", {emitter, output}).ok());
  // 3002 lines have to fit in five blocks; one call per line would make 3002.
  EXPECT_LE(output.blocks, 5u);
  const auto pieces = emitter.pieces();
  ASSERT_EQ(pieces.size(), 2u) << "matches wait for the page and go together at the end";
  EXPECT_EQ(joined_records(pieces).size(), 3001u);
}

// Output like standard output when it is the journal: it wants no walked paths.
class JournalOutput : public RecordingOutput {
 public:
  // Returning false drops only the path lines; the end line is still written and matches are still
  // sent.
  bool wants_walked_paths() const override { return false; }
};

TEST(SearchFiles, WritesNoWalkedPathsToAnOutputThatWantsNone) {
  TempDir dir;
  make_basic_tree(dir.path());
  RecordingEmitter emitter;
  JournalOutput output;
  ASSERT_TRUE(run_search("notes", dir.path(), {emitter, output}).ok());
  EXPECT_EQ(output.log, std::vector<std::string>{"Done searching"});
  EXPECT_EQ(joined_records(emitter.pieces()).size(), 1u) << "the matches still reach the page";
}

// An emitter whose page takes every piece at once and that sets `stop` as it sends piece
// number `stop_at` (from 1), as a page asking to stop in the middle of a search would.
class StoppingEmitter : public EventEmitter {
 public:
  StoppingEmitter(StopFlag& stop, std::size_t stop_at) : stop_(stop), stop_at_(stop_at) {}
  // Wraps the recorder's stream so that a send passes the counter first, while readiness and
  // recording stay with the recorder.
  std::unique_ptr<EventStream> open_stream(std::string_view name,
                                           std::string members_json) override {
    return std::make_unique<Stream>(*this, recorder.open_stream(name, std::move(members_json)));
  }

  RecordingEmitter recorder;

 private:
  class Stream : public EventStream {
   public:
    Stream(StoppingEmitter& owner, std::unique_ptr<EventStream> inner)
        : owner_(owner), inner_(std::move(inner)) {}
    bool ready() const override { return inner_->ready(); }
    bool wait_until_ready(std::chrono::milliseconds patience) override {
      return inner_->wait_until_ready(patience);
    }
    std::optional<std::string> send(PageValue piece, bool last) override {
      // The flag rises from within the search's own send, and the piece that raises it is still
      // passed on and recorded. The count lives in the owner and would run on across streams.
      if (++owner_.sent_ == owner_.stop_at_) owner_.stop_.store(true);
      return inner_->send(std::move(piece), last);
    }

   private:
    StoppingEmitter& owner_;
    std::unique_ptr<EventStream> inner_;
  };

  StopFlag& stop_;
  std::size_t stop_at_;
  std::size_t sent_ = 0;
};

TEST(SearchFiles, AStoppedSearchEndsAtTheNextEntryAsAFinishedOneDoes) {
  TempDir dir;
  for (int index = 0; index < 200; ++index)
    make_file(dir / ("many/sub/file-" + std::to_string(index)));
  // The tree has 202 entries: many, sub and 200 files. A value of stop_at must stay below that for
  // the stop to cut the walk short.
  for (const std::size_t stop_at : {1u, 3u, 50u}) {
    StopFlag stop{false};
    StoppingEmitter emitter(stop, stop_at);
    RecordingOutput output;
    SearchContext context{emitter, output, &stop, std::string("named")};
    // Without a gap a match does not wait for others, so piece number n carries entry number n;
    // with gathering, stop_at pieces could hold more entries than that.
    context.piece_gap = std::chrono::milliseconds{0};
    const auto result = run_search("", dir / "many", context);
    ASSERT_TRUE(result.ok());
    // Every entry matches and goes out at once: the walk wrote the entries it sent and not
    // one more, then the last piece (with nothing new) and "Done searching" followed.
    ASSERT_EQ(output.log.size(), stop_at + 1) << stop_at;
    EXPECT_EQ(output.log.back(), "Done searching");
    const auto pieces = emitter.recorder.pieces();
    // For stop_at 3 that is three pieces with one match each and the empty closing piece.
    ASSERT_EQ(pieces.size(), stop_at + 1);
    EXPECT_TRUE(pieces.back().last);
    const auto records = joined_records(pieces);
    ASSERT_EQ(records.size(), stop_at);
    for (std::size_t i = 0; i < stop_at; ++i) EXPECT_EQ(records[i].full_path, output.log[i]);
    EXPECT_EQ(emitter.recorder.stream_members(),
              (std::vector<std::string>{R"({"searchId":"named"})"}));
  }
}

TEST(SearchFiles, AStopBeforeTheWalkProducesNothingNotEvenAnError) {
  TempDir dir;
  make_search_tree(dir.path());
  // docs is there and gone is not: the missing start shows that a flag already up is heeded before
  // the start can fail, or its error would be in the log.
  for (const std::string& start : {dir / "docs", dir / "gone"}) {
    StopFlag stop{true};
    RecordingEmitter emitter;
    RecordingOutput output;
    ASSERT_TRUE(run_search("", start, {emitter, output, &stop}).ok());
    EXPECT_EQ(output.log, (std::vector<std::string>{"Done searching"})) << start;
    const auto pieces = emitter.pieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0].last);
    EXPECT_TRUE(joined_records(pieces).empty());
    EXPECT_EQ(emitter.stream_members(), (std::vector<std::string>{""}));
  }
}

TEST(SearchFiles, ThroughTheDispatcherWritesToTheStandardStreams) {
  TempDir dir;
  make_search_tree(dir.path());
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(
      make_call("search_files", R"({"q":"notes","path":")" + dir.path() + R"(/docs"})", caller),
      tasks);
  dispatch_command(
      make_call("search_files", R"({"q":"x","path":")" + dir.path() + R"(/gone"})", caller), tasks);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Both searches run only here, and capturing starts first so that it takes in what they write.
  tasks.run_all();
  // The lines are written by a thread of their own.
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  // The captured text can be taken only after the wait above; lines still with the writing thread
  // would be missing from it.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();

  // The first search writes the paths of docs and its end line; the second adds just its end line
  // here, its error going to the other stream.
  std::string expected_out;
  for (const auto& path : read_order_paths(dir / "docs")) expected_out += path + "\n";
  expected_out += "Done searching\nDone searching\n";
  EXPECT_EQ(out, expected_out);
  EXPECT_EQ(err, "Error getting entry: IO error for operation on " + dir / "gone" +
                     ": No such file or directory (os error 2)\n");
  // The search from a missing folder failed, with the walk's text, after ending its stream.
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].callback_id, kSuccessId);
  EXPECT_EQ(answers[0].json_value, "null");
  EXPECT_EQ(answers[1].callback_id, kFailureId);
  EXPECT_EQ(answers[1].json_value,
            json_string("Error getting entry: IO error for operation on " + dir / "gone" +
                        ": No such file or directory (os error 2)"));
  const auto pieces = caller->emitter().pieces();
  EXPECT_EQ(caller->emitter().streams(), 2u);
  // Two from the first search, its one match and its closing piece, and one closing piece from the
  // failed search.
  ASSERT_EQ(pieces.size(), 3u);
  struct stat notes;
  // The modification time differs from run to run, so it is read from the file. The record holds
  // milliseconds: 12 s and 345678901 ns give 12 * 1000 + 345 = 12345.
  ASSERT_EQ(stat((dir / "docs/notes.txt").c_str(), &notes), 0);
  EXPECT_EQ(
      records_json(joined_records({pieces[0]})),
      R"([{"name":"notes.txt","full_path":")" + dir / "docs/notes.txt" +
          R"(","file_type":"file","is_dot_file":false,"size":5,"modified":)" +
          std::to_string(notes.st_mtim.tv_sec * 1000 + notes.st_mtim.tv_nsec / 1000000) +
          R"(,"type":{"mime":"text/plain","description":"Plain text document","kind":"text"}}])");
  EXPECT_FALSE(pieces[0].last);
  for (const std::size_t ending : {1, 2}) {
    EXPECT_TRUE(pieces[ending].last);
    EXPECT_TRUE(joined_records({pieces[ending]}).empty());
  }
}

TEST(SearchFiles, ReplacesInvalidUtf8InPathTextAndLines) {
  TempDir dir;
  make_odd_names_tree(dir / "odd");
  const Transcript transcript = run_recorded("bad", dir / "odd", std::nullopt);
  // Each \xEF\xBF\xBD is one replacement character, so the expected name is bad followed by two of
  // them, in the log line as well as in the record.
  const std::string lossy = dir / "odd/bad\xEF\xBF\xBD\xEF\xBF\xBD";
  EXPECT_NE(std::find(transcript.log.begin(), transcript.log.end(), lossy), transcript.log.end());
  ASSERT_EQ(transcript.events.size(), 2u);
  const auto records = read_compact_records(transcript.events.front().substr(1));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ((*records)[0].full_path, lossy);
  EXPECT_EQ((*records)[0].name, "bad\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ((*records)[0].kind, EntryKind::file);
}

TEST(SearchFiles, WritesControlCharactersEscapedAndSendsPathsAsTheyAre) {
  TempDir dir;
  // This makes a folder named x and a newline, holding a file whose name has a newline before Done
  // searching. Printed as it is, that name would put a false end line in the output.
  make_file(dir / "odd/x\n/z\nDone searching");
  make_file(dir / "odd/back\\slash\t");
  const Transcript transcript = run_recorded("Done", dir / "odd", std::nullopt);
  // One line per produced path; the only "Done searching" line is the search's own, at the end.
  std::vector<std::string> lines = transcript.log;
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines.back(), "Done searching");
  lines.pop_back();
  // The end line is checked and removed first, as its place matters; the others come in the disk's
  // order and are sorted to compare.
  std::sort(lines.begin(), lines.end());
  // A backslash is doubled so that an escaped newline cannot be mistaken for a backslash and an n
  // in the name itself.
  EXPECT_EQ(lines,
            (std::vector<std::string>{dir / "odd", dir / "odd/back\\\\slash\\t", dir / "odd/x\\n",
                                      dir / "odd/x\\n/z\\nDone searching"}));
  // The page gets the path itself: one piece with the match, then the empty last piece.
  ASSERT_EQ(transcript.events.size(), 2u);
  const auto records = read_compact_records(transcript.events.front().substr(1));
  ASSERT_TRUE(records);
  // Only the file's path holds Done, so the folder above it is not a match.
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ((*records)[0].full_path, dir / "odd/x\n/z\nDone searching");
  EXPECT_EQ((*records)[0].name, "z\nDone searching");
}

}  // namespace
}  // namespace tarnwick::testing
