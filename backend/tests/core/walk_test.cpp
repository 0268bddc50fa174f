// Tests of the tree walk: read order within the stream limit, kinds and depths, pruning, stopping,
// errors, links swapped in mid-walk and very deep trees.
#include "core/walk.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>

#include "tests/core/search_test_support.hpp"
#include "tests/support/fixture_tree.hpp"

namespace tarnwick::testing {
namespace {

// Records every walk item as "PATH" or "error: DESCRIPTION", prunes the names it is given,
// and can stop after a number of entries.
class RecordingVisitor : public WalkVisitor {
 public:
  std::set<std::string> pruned_names;
  std::size_t stop_after = SIZE_MAX;
  bool count_directories = false;

  std::vector<std::string> items;
  std::map<std::string, mode_t> kinds;
  std::map<std::string, std::size_t> depths;
  std::size_t most_open_directories = 0;

  EntryFilter filter(const WalkEntry& entry) override {
    return pruned_names.count(std::string(entry.name)) ? EntryFilter::prune : EntryFilter::produce;
  }
  WalkStep visit_entry(const WalkEntry& entry) override {
    const std::string path(entry.path);
    items.push_back(path);
    kinds[path] = entry.kind;
    depths[path] = entry.depth;
    if (count_directories) {
      most_open_directories = std::max(most_open_directories, count_open_directories());
    }
    return items.size() >= stop_after ? WalkStep::stop : WalkStep::proceed;
  }
  WalkStep visit_error(const OsError& error) override {
    items.push_back("error: " + error_text(error));
    return WalkStep::proceed;
  }
};

TEST(DirectoryWalk, KeepsReadOrderWithinEveryStreamLimit) {
  TempDir dir;
  make_search_tree(dir.path());
  const auto expected = read_order_paths(dir.path());
  const std::size_t baseline = count_open_directories();
  for (const std::size_t limit : {1u, 2u, 3u, 10u}) {
    RecordingVisitor visitor;
    visitor.count_directories = true;
    walk_directory_tree(dir.path(), visitor, limit);
    EXPECT_EQ(visitor.items, expected) << "limit " << limit;
    // The streams, and the descriptor of the start that everything below is opened beneath.
    EXPECT_LE(visitor.most_open_directories, baseline + limit + 1) << "limit " << limit;
    EXPECT_EQ(count_open_directories(), baseline) << "limit " << limit;
  }
}

TEST(DirectoryWalk, ReportsEachEntrysOwnKindAndDepth) {
  TempDir dir;
  make_search_tree(dir.path());
  RecordingVisitor visitor;
  walk_directory_tree(dir.path(), visitor);
  const struct {
    const char* relative;
    mode_t kind;
    std::size_t depth;
  } rows[] = {
      {"", S_IFDIR, 0},
      {"/docs", S_IFDIR, 1},
      {"/readme.md", S_IFREG, 1},
      {"/links/to_dir", S_IFLNK, 2},
      {"/links/broken", S_IFLNK, 2},
      {"/special/pipe", S_IFIFO, 2},
      {"/nest/d01/d02/d03/d04/d05/d06/d07/d08/d09/d10/d11/d12/f", S_IFREG, 14},
  };
  for (const auto& row : rows) {
    const std::string path = dir.path() + row.relative;
    ASSERT_TRUE(visitor.kinds.count(path)) << path;
    EXPECT_EQ(visitor.kinds[path], row.kind) << path;
    EXPECT_EQ(visitor.depths[path], row.depth) << path;
  }
  // Links are never walked through.
  for (const std::string& item : visitor.items) {
    EXPECT_EQ(item.find("/links/to_dir/"), std::string::npos) << item;
  }
}

TEST(DirectoryWalk, PrunedEntriesHideTheirContentsUnlessTheyLinkToTheStart) {
  TempDir dir;
  make_search_tree(dir.path());

  RecordingVisitor visitor;
  visitor.pruned_names = {"docs", "nest", "readme.md"};
  walk_directory_tree(dir.path(), visitor);
  for (const std::string& item : visitor.items) {
    EXPECT_EQ(item.find("/docs"), std::string::npos) << item;
    EXPECT_EQ(item.find("/nest"), std::string::npos) << item;
    EXPECT_EQ(item.find("/readme.md"), std::string::npos) << item;
  }
  EXPECT_EQ(visitor.items.front(), dir.path());

  // A pruned start that is a link to a directory is not produced; its contents are.
  RecordingVisitor through_link;
  through_link.pruned_names = {"to_dir"};
  walk_directory_tree(dir / "links/to_dir", through_link);
  auto expected = read_order_paths(dir / "links/to_dir");
  expected.erase(expected.begin());
  EXPECT_EQ(through_link.items, expected);
  EXPECT_EQ(through_link.items.size(), 3u);

  // A pruned start directory hides everything.
  RecordingVisitor pruned_start;
  pruned_start.pruned_names = {"docs"};
  walk_directory_tree(dir / "docs/", pruned_start);
  EXPECT_TRUE(pruned_start.items.empty());
}

TEST(DirectoryWalk, StopsAtOnceAndClosesEveryStream) {
  TempDir dir;
  make_search_tree(dir.path());
  const std::size_t baseline = count_open_directories();
  const auto nest = read_order_paths(dir / "nest");
  RecordingVisitor visitor;
  visitor.stop_after = 15;  // deep inside nest/, with many streams open
  walk_directory_tree(dir / "nest", visitor, 4);
  EXPECT_EQ(visitor.items, std::vector<std::string>(nest.begin(), nest.begin() + 15));
  EXPECT_EQ(count_open_directories(), baseline);
}

TEST(DirectoryWalk, StartsThatAreNotDirectories) {
  TempDir dir;
  make_search_tree(dir.path());
  const struct {
    std::string start;
    std::vector<std::string> items;
  } rows[] = {
      {dir / "readme.md", {dir / "readme.md"}},
      {dir / "links/to_file", {dir / "links/to_file"}},
      {dir / "links/broken", {dir / "links/broken"}},
      {dir / "special/pipe", {dir / "special/pipe"}},
      {dir / "absent",
       {"error: IO error for operation on " + dir / "absent" +
        ": No such file or directory (os error 2)"}},
      {dir / "readme.md/",
       {"error: IO error for operation on " + dir / "readme.md/" +
        ": Not a directory (os error 20)"}},
      // Cut at the NUL, the start would be the fixture directory itself.
      {dir.path() + std::string("\0/x", 3),
       {"error: IO error for operation on " + dir.path() + std::string("\0/x", 3) +
        ": Invalid argument (os error 22)"}},
  };
  for (const auto& row : rows) {
    RecordingVisitor visitor;
    const auto start_failure = walk_directory_tree(row.start, visitor);
    EXPECT_EQ(visitor.items, row.items) << row.start;
    // Here only the start can fail, and its failure is the walk's last item.
    const bool failed = !row.items.empty() && row.items.back().starts_with("error: ");
    ASSERT_EQ(start_failure.has_value(), failed) << row.start;
    if (failed) {
      EXPECT_EQ("error: " + error_text(*start_failure), row.items.back());
    }
  }
}

TEST(DirectoryWalk, DescribesErrorsWithTheirPath) {
  EXPECT_EQ(error_text({Operation::walk, "/x/y", ENOENT}),
            "IO error for operation on /x/y: No such file or directory (os error 2)");
  EXPECT_EQ(error_text({Operation::walk, "", ENOENT}),
            "IO error for operation on : No such file or directory (os error 2)");
  EXPECT_EQ(error_text({Operation::walk, "/bad\xff", EACCES}),
            "IO error for operation on /bad\xEF\xBF\xBD: Permission denied (os error 13)");
}

TEST(DirectoryWalk, AnUnreadableDirectoryIsProducedThenItsError) {
  TempDir dir;
  make_file(dir / "guarded/open.txt");
  make_unreadable_dir(dir / "guarded");
  const std::string items = run_unprivileged([&] {
    RecordingVisitor visitor;
    walk_directory_tree(dir / "guarded", visitor);
    std::string joined;
    for (const std::string& item : visitor.items) joined += item + "\n";
    return joined;
  });
  std::string expected;
  for (const std::string& path : read_order_paths(dir / "guarded")) {
    if (path.ends_with("inside.txt")) continue;
    expected += path + "\n";
    if (path.ends_with("/locked")) {
      expected +=
          "error: IO error for operation on " + path + ": Permission denied (os error 13)\n";
    }
  }
  EXPECT_EQ(items, expected);
}

// Swaps a directory for a link while the walk is on its way through it: at the first entry the
// walk produces at `trigger_depth`, the directory `swapped` (a name inside the open directory
// `parent`) is renamed away and a link to `target` is put in its place.
class SwappingVisitor : public RecordingVisitor {
 public:
  int parent = -1;
  std::string swapped;
  std::string target;
  std::size_t trigger_depth = 0;

  WalkStep visit_entry(const WalkEntry& entry) override {
    if (!swapped_yet_ && entry.depth == trigger_depth) {
      swapped_yet_ = true;
      EXPECT_EQ(renameat(parent, swapped.c_str(), parent, (swapped + "-moved").c_str()), 0);
      EXPECT_EQ(symlinkat(target.c_str(), parent, swapped.c_str()), 0);
    }
    return RecordingVisitor::visit_entry(entry);
  }

 private:
  bool swapped_yet_ = false;
};

TEST(DirectoryWalk, NeverFollowsADirectorySwappedForALinkMidWalk) {
  // Elsewhere holds what the link leads to, under the names the walk still has to open.
  TempDir dir;
  for (const char* name : {"d1", "d2", "d3"}) make_file(dir / "elsewhere/" + name + "/secret");
  const std::string chain_name(250, 'c');
  const std::string link_error = ": Too many levels of symbolic links (os error 40)";
  const struct {
    const char* name;
    int chain_levels;    // folders between the start and `a`: enough to make the path past PATH_MAX
    bool swap_a_itself;  // else swap `a` once the walk is inside it
  } rows[] = {
      {"the folder being walked", 0, false},
      {"the next folder to open", 0, true},
      {"the folder being walked, beyond PATH_MAX", 18, false},
      {"the next folder to open, beyond PATH_MAX", 18, true},
  };
  for (const auto resolution : {BeneathResolution::automatic, BeneathResolution::by_name}) {
    for (const auto& row : rows) {
      const std::string start = dir / "start";
      RemoveDeepTree cleanup{start};
      make_dir(start);
      const int top = open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const int bottom = make_chain(top, chain_name.c_str(), row.chain_levels);
      const int a = make_chain(bottom, "a", 1);
      for (const char* name : {"d1", "d2", "d3"}) {
        const int inside = make_chain(a, name, 1);
        make_file_at(inside, "inside");
        close(inside);
      }
      close(a);

      SwappingVisitor visitor;
      visitor.parent = bottom;
      visitor.swapped = "a";
      visitor.target = dir / "elsewhere";
      visitor.trigger_depth = row.chain_levels + (row.swap_a_itself ? 1 : 2);
      // With one stream, every folder is opened again by its path below the start.
      walk_directory_tree(start, visitor, 1, resolution);
      close(bottom);
      close(top);

      std::string a_path = start;
      for (int level = 0; level < row.chain_levels; ++level) a_path += "/" + chain_name;
      std::vector<std::string> expected = {start};
      for (std::string path = start; path != a_path;) {
        path += "/" + chain_name;
        expected.push_back(path);
      }
      a_path += "/a";
      expected.push_back(a_path);
      if (row.swap_a_itself) {
        expected.push_back("error: IO error for operation on " + a_path + link_error);
      } else {
        // The folders read from `a` before the swap are produced, and none is opened.
        std::vector<std::string> order;
        for (const std::string& item : visitor.items) {
          if (item.starts_with(a_path + "/d") && item.size() == a_path.size() + 3) {
            order.push_back(item);
          }
        }
        ASSERT_EQ(order.size(), 3u) << row.name;
        for (const std::string& path : order) {
          expected.push_back(path);
          expected.push_back("error: IO error for operation on " + path + link_error);
        }
      }
      EXPECT_EQ(visitor.items, expected) << row.name;
      for (const std::string& item : visitor.items) {
        EXPECT_EQ(item.find("secret"), std::string::npos) << row.name << ": " << item;
      }
    }
  }
}

// Counts entries, keeps the path ends of files called "end", and remembers the longest path.
class DeepVisitor : public WalkVisitor {
 public:
  std::size_t entries = 0;
  std::size_t longest_path = 0;
  std::vector<std::string> ends;
  std::vector<std::string> errors;

  EntryFilter filter(const WalkEntry&) override { return EntryFilter::produce; }
  WalkStep visit_entry(const WalkEntry& entry) override {
    ++entries;
    longest_path = std::max(longest_path, entry.path.size());
    if (entry.name == "end") ends.emplace_back(entry.path.substr(entry.path.size() - 28));
    return WalkStep::proceed;
  }
  WalkStep visit_error(const OsError& error) override {
    errors.push_back(error_text(error).substr(0, 200));
    return WalkStep::proceed;
  }
};

TEST(DirectoryWalk, WalksThousandsOfLevelsOnASmallStack) {
  TempDir dir;
  RemoveDeepTree cleanup{dir / "d"};
  constexpr int kLevels = 2500;
  constexpr int kBranchLevels = 12;  // deeper than the stream limit, so the trunk gets spilled
  const int top = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int bottom = make_chain(top, "d", kLevels);
  for (const char* branch : {"x", "y"}) {
    const int tip = make_chain(bottom, branch, kBranchLevels);
    make_file_at(tip, "end");
    close(tip);
  }
  close(bottom);
  close(top);

  // The branch after the first is opened again by its path below the start, past PATH_MAX.
  for (const auto resolution : {BeneathResolution::automatic, BeneathResolution::by_name}) {
    struct Run {
      std::string start;
      BeneathResolution resolution;
      DeepVisitor visitor;
    } run{dir / "d", resolution, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                    auto* run = static_cast<Run*>(argument);
                    walk_directory_tree(run->start, run->visitor, kMaxOpenDirectoryStreams,
                                        run->resolution);
                    return nullptr;
                  },
                  &run),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    EXPECT_TRUE(run.visitor.errors.empty()) << run.visitor.errors.front();
    EXPECT_EQ(run.visitor.entries, 1u + (kLevels - 1) + 2 * (kBranchLevels + 1));
    EXPECT_GT(run.visitor.longest_path, static_cast<std::size_t>(PATH_MAX));
    std::sort(run.visitor.ends.begin(), run.visitor.ends.end());
    EXPECT_EQ(run.visitor.ends, (std::vector<std::string>{"/x/x/x/x/x/x/x/x/x/x/x/x/end",
                                                          "/y/y/y/y/y/y/y/y/y/y/y/y/end"}));
  }
}

}  // namespace
}  // namespace tarnwick::testing
