/*
 * Checks the path helpers as plain string functions, with tables of input and expected result.
 * Nothing is read from disk, and the home folder is handed to get_root_dir as an argument.
 */
#include "core/paths.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

// A path ending in a slash has an empty name, and an empty name is no dot name.
TEST(PathHelpers, NamesDotsAndRoots) {
  const struct {
    std::string path, name;
    bool dot;
  } rows[] = {
      {"/Users/ann/notes.txt", "notes.txt", false},
      {"notes.txt", "notes.txt", false},
      {"/a/b/", "", false},
      {"", "", false},
      {"/a/.config", ".config", true},
      {"/a/file.tar.gz", "file.tar.gz", false},
      {".", ".", true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(get_file_name(row.path), row.name) << row.path;
    EXPECT_EQ(check_dot(row.path), row.dot) << row.path;
  }
  // Ties this test to a Linux build.
  EXPECT_EQ(kOsName, "linux");
}

// Windows and macos ignore the given home; macos builds its root from the user name. The match is
// case-sensitive, so "MacOS" falls through to the home.
TEST(GetRootDir, IsTheHomeFromTheUserDatabaseOrTheRootWhenThatIsNoPath) {
  const struct {
    std::string_view os, home, root;
  } rows[] = {
      {"windows", "/home/ann", "C:\\"},
      {"macos", "/home/ann", "/Users/ann"},
      {"linux", "/home/ann", "/home/ann"},
      {"linux", "/home/ann/", "/home/ann/"},
      {"linux", "/", "/"},
      {"MacOS", "/srv/ann", "/srv/ann"},
      // No home, a relative one, or one that is not text: the file-system root.
      {"linux", "", "/"},
      {"linux", "home/ann", "/"},
      {"linux", "/home/\xff", "/"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(get_root_dir(row.os, "ann", row.home), row.root) << row.os << " " << row.home;
  }
}

}  // namespace
}  // namespace tarnwick::testing
