// The one entry classifier: what an entry is, read relative to the directory holding it, with
// its details, whatever bytes its path holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "core/directory.hpp"
#include "core/search.hpp"
#include "core/walk.hpp"
#include "tests/core/search_test_support.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"

namespace tarnwick::testing {
namespace {

// Search output that goes nowhere.
class NullSearchOutput : public SearchOutput {
 public:
  void write_lines(std::string_view) override {}
  void write_error(std::string_view) override {}
};

struct Classified {
  EntryKind kind;
  EntryStatus status;
};

// Every entry of the directory at `path`, classified as the listing classifies it.
std::map<std::string, Classified> classify_all(const std::string& path) {
  auto opened = Directory::open(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_TRUE(opened.ok()) << path;
  std::map<std::string, Classified> entries;
  if (!opened.ok()) return entries;
  Directory directory = std::move(opened).value();
  DirectoryEntry entry;
  int failure = 0;
  while (directory.read(entry, failure) == DirectoryRead::entry) {
    const EntryStatus status = directory.examine(entry, StatusDetail::details);
    entries[std::string(entry.name)] = {classify_entry(entry.kind, status), status};
  }
  return entries;
}

TEST(ClassifyEntry, ClassifiesEveryKindOfEntryAndFollowsLinks) {
  TempDir dir;
  make_link_tree(dir.path());
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    const char* name;
    EntryKind kind;
    int error;  // why the status could not be read
  } rows[] = {
      {"file.txt", EntryKind::file, 0},    {"dir", EntryKind::dir, 0},
      {"fifo", EntryKind::unknown, 0},     {"socket", EntryKind::unknown, 0},
      {"to_file", EntryKind::file, 0},     {"to_dir", EntryKind::dir, 0},
      {"to_link", EntryKind::file, 0},     {"broken", EntryKind::unknown, ENOENT},
      {"loop", EntryKind::unknown, ELOOP},
  };
  const auto entries = classify_all(dir.path());
  for (const auto& row : rows) {
    ASSERT_TRUE(entries.count(row.name)) << row.name;
    EXPECT_EQ(entries.at(row.name).kind, row.kind) << row.name;
    EXPECT_EQ(entries.at(row.name).status.error, row.error) << row.name;
  }
  // A link has its target's details: "target" is six bytes long.
  EXPECT_EQ(entries.at("to_link").status.size, 6u);
  EXPECT_EQ(entries.at("to_file").status.modified_ms, entries.at("file.txt").status.modified_ms);
  EXPECT_FALSE(entries.at("broken").status.size.has_value());
  EXPECT_FALSE(entries.at("broken").status.modified_ms.has_value());
  close(socket_fd);
}

TEST(ClassifyEntry, ResolvesARelativeTargetBesideTheLinkNotTheWorkingDirectory) {
  TempDir dir;
  make_link_tree(dir.path());
  TempDir elsewhere;
  make_dir(elsewhere / "file.txt");  // a directory of the same name where we stand
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  const auto entries = classify_all(dir.path());
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(entries.at("to_file").kind, EntryKind::file);
}

TEST(ClassifyEntry, ClassifiesLinksWhosePathsAreNotText) {
  // A folder whose name is not UTF-8, holding links: their lossy path text names nothing, and
  // only the bytes themselves lead to the targets.
  TempDir dir;
  const std::string folder = dir / "bad\xff\xfe";
  make_dir(folder + "/target-dir");
  make_file(folder + "/target.txt", "x");
  make_link("target-dir", folder + "/to-dir-\xff");
  make_link("target.txt", folder + "/to-file");
  make_link("\xff-missing", folder + "/dangling");
  const auto entries = classify_all(folder);
  EXPECT_EQ(entries.at("to-dir-\xff").kind, EntryKind::dir);
  EXPECT_EQ(entries.at("to-file").kind, EntryKind::file);
  EXPECT_EQ(entries.at("dangling").kind, EntryKind::unknown);

  // The search classifies its matches the same way: found under their lossy text, still
  // classified by what they are.
  RecordingEmitter emitter;
  NullSearchOutput output;
  ASSERT_TRUE(run_search("to-", folder, {emitter, output}).ok());
  std::map<std::string, FileData> matches;
  for (const FileData& record : joined_records(emitter.pieces())) matches[record.name] = record;
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches.at("to-dir-\xEF\xBF\xBD").kind, EntryKind::dir);
  EXPECT_EQ(matches.at("to-file").kind, EntryKind::file);
  EXPECT_EQ(matches.at("to-file").size, 1u);
  ASSERT_NE(matches.at("to-file").type, nullptr);
  EXPECT_EQ(matches.at("to-file").type->mime, "application/octet-stream");
  EXPECT_EQ(matches.at("to-dir-\xEF\xBF\xBD").type->kind, BroadKind::folder);
  // Each match says whether it is a link itself.
  EXPECT_TRUE(matches.at("to-file").is_link);
  EXPECT_TRUE(matches.at("to-dir-\xEF\xBF\xBD").is_link);
  RecordingEmitter targets;
  ASSERT_TRUE(run_search("target", folder, {targets, output}).ok());
  const auto found = joined_records(targets.pieces());
  ASSERT_EQ(found.size(), 2u);
  for (const FileData& record : found) EXPECT_FALSE(record.is_link) << record.name;
}

// Examines every entry it is given, as a search examines its matches.
class ExaminingVisitor : public WalkVisitor {
 public:
  EntryFilter filter(const WalkEntry&) override { return EntryFilter::produce; }
  WalkStep visit_entry(const WalkEntry& entry) override {
    const EntryStatus status = examine_walk_entry(entry, StatusDetail::details);
    if (status.error != 0 || !status.size) failures.push_back(std::string(entry.path));
    most_open = std::max(most_open, count_open_directories());
    ++entries;
    return WalkStep::proceed;
  }
  WalkStep visit_error(const OsError& error) override {
    failures.push_back(error_text(error));
    return WalkStep::proceed;
  }
  std::vector<std::string> failures;
  std::size_t entries = 0;
  std::size_t most_open = 0;
};

TEST(ClassifyEntry, TheWalkExaminesEntriesOfDirectoriesWhoseStreamsItClosed) {
  TempDir dir;
  make_search_tree(dir.path());  // nests twelve levels deep; the pipe and a link are there too
  for (const std::size_t limit : {std::size_t{1}, std::size_t{3}, kMaxOpenDirectoryStreams}) {
    const std::size_t baseline = count_open_directories();
    ExaminingVisitor visitor;
    walk_directory_tree(dir.path(), visitor, limit);
    // Only the dangling link cannot be examined.
    EXPECT_EQ(visitor.failures, std::vector<std::string>{dir / "links/broken"}) << limit;
    EXPECT_GT(visitor.entries, 40u);
    // The streams, the start, and one directory opened again to examine its entries.
    EXPECT_LE(visitor.most_open, baseline + limit + 2) << limit;
    EXPECT_EQ(count_open_directories(), baseline) << limit;
  }
}

TEST(ClassifyEntry, AnEntryThatVanishedAfterItWasReadKeepsItsOwnKind) {
  TempDir dir;
  make_file(dir / "going.pdf", "x");
  auto opened = Directory::open(AT_FDCWD, dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_TRUE(opened.ok());
  Directory directory = std::move(opened).value();
  DirectoryEntry entry;
  int failure = 0;
  ASSERT_EQ(directory.read(entry, failure), DirectoryRead::entry);
  ASSERT_EQ(unlink((dir / "going.pdf").c_str()), 0);
  const EntryStatus status = directory.examine(entry, StatusDetail::details);
  EXPECT_EQ(status.error, ENOENT);
  EXPECT_EQ(classify_entry(entry.kind, status), EntryKind::file);
  EXPECT_FALSE(status.size.has_value());
  // Its type is still guessed from its name, which needs no reading.
  const ContentType* type = entry_content_type(entry.name, entry.kind, status.kind, 0);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->kind, BroadKind::pdf);
}

}  // namespace
}  // namespace tarnwick::testing
