// Tests of the names a search prunes and of the name the walk gives its start entry.
#include <gtest/gtest.h>

#include "core/search.hpp"
#include "core/walk.hpp"

namespace tarnwick::testing {
namespace {

struct PruneRow {
  std::string name;
  bool hidden;
  bool node_module;
  bool onedrive;
};

// The near misses pin the comparison down: another case, a trailing space or slash, or a missing
// last letter is enough to keep a name from being pruned.
TEST(Prune, EachPredicateMatchesOnlyItsExactValidName) {
  const PruneRow rows[] = {
      {".git", true, false, false},
      {".", true, false, false},
      {"..", true, false, false},
      {".\xff", false, false, false},  // not UTF-8: nothing prunes it
      {"", false, false, false},
      {"a.b", false, false, false},
      {"node_modules", false, true, false},
      {"Node_modules", false, false, false},
      {"node_modules ", false, false, false},
      {"node_modules/", false, false, false},
      {".node_modules", true, false, false},
      {"OneDrive-Varnholtem", false, false, true},
      {"OneDrive-Elsewhere", false, false, false},
      {"onedrive-varnholtem", false, false, false},
      {"OneDrive-Varnholte", false, false, false},
      {"\xe2\x82\xac.txt", false, false, false},
  };
  for (const PruneRow& row : rows) {
    EXPECT_EQ(is_hidden(row.name), row.hidden) << row.name;
    EXPECT_EQ(is_node_module(row.name), row.node_module) << row.name;
    EXPECT_EQ(is_onedrive(row.name), row.onedrive) << row.name;
    // is_pruned has to agree with the three predicates taken together, so .node_modules is pruned
    // as hidden although is_node_module refuses it.
    EXPECT_EQ(is_pruned(row.name), row.hidden || row.node_module || row.onedrive) << row.name;
  }
}

TEST(StartEntryName, IgnoresTrailingSlashesAndDotsAndFallsBackToTheWholePath) {
  // The name is the last piece left once trailing slashes and single dots are dropped: /a/./ gives
  // a. Where nothing is left, as for / or ./, or the last piece is .., the path comes back
  // unchanged, so /a/../ keeps its final slash.
  const std::pair<std::string, std::string> rows[] = {
      {"/Users/me/Documents/", "Documents"},
      {"/Users/me/.config", ".config"},
      {"/home/me", "me"},
      {"relative", "relative"},
      {"a//b//", "b"},
      {"/a/./", "a"},
      {"/a/b/.", "b"},
      {"./.config", ".config"},
      {"/", "/"},
      {"//", "//"},
      {".", "."},
      {"./", "./"},
      {"..", ".."},
      {"a/..", "a/.."},
      {"/a/../", "/a/../"},
      {"", ""},
  };
  for (const auto& [path, name] : rows) EXPECT_EQ(start_entry_name(path), name) << path;
}

// The fallback decides these cases: .. stands for itself and starts with a dot, so it is pruned,
// while /home/me/.. comes back whole, starts with a slash and is not.
TEST(StartEntryName, PrunesDotAndDotDotStartsAsHidden) {
  EXPECT_TRUE(is_pruned(start_entry_name(".")));
  EXPECT_TRUE(is_pruned(start_entry_name("..")));
  EXPECT_TRUE(is_pruned(start_entry_name("/home/me/node_modules/")));
  EXPECT_FALSE(is_pruned(start_entry_name("/")));
  EXPECT_FALSE(is_pruned(start_entry_name("/home/me/..")));
}

}  // namespace
}  // namespace tarnwick::testing
