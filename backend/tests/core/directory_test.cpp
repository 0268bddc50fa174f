// Tests of the directory reader's opening of paths and entries, which never follows a link.
#include "core/directory.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.hpp"

namespace tarnwick::testing {
namespace {

// The names of a directory's entries, sorted.
std::string names_in(Directory& directory) {
  std::vector<std::string> names;
  DirectoryEntry entry;
  int failure = 0;
  while (directory.read(entry, failure) == DirectoryRead::entry) names.emplace_back(entry.name);
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += name + " ";
  return joined;
}

TEST(OpenBeneath, OpensOnlyWhatNoLinkLeadsTo) {
  TempDir dir;
  make_file(dir / "root/a/b/inside.txt");
  make_file(dir / "root/file.txt");
  make_file(dir / "outside/b/secret.txt");
  make_link("a", dir / "root/to_a");
  make_link(dir / "outside", dir / "root/a/to_outside");
  make_link("../outside", dir / "root/relative_out");
  const struct {
    const char* relative;
    int error_number;  // 0: opens, and holds `names`
    const char* names;
  } rows[] = {
      {"a", 0, "b to_outside "},     {"a/b", 0, "inside.txt "},
      {"to_a", ELOOP, ""},            // the last name is a link
      {"to_a/b", ELOOP, ""},          // a name on the way is a link
      {"a/to_outside/b", ELOOP, ""},  // an absolute link deeper down
      {"relative_out/b", ELOOP, ""},  // a relative link that leads out
      {"file.txt", ENOTDIR, ""},     {"file.txt/x", ENOTDIR, ""},
      {"missing", ENOENT, ""},       {"a/missing/b", ENOENT, ""},
      {"../outside", EXDEV, ""},  // ".." cannot lead out of the root
  };
  FileDescriptor root(open((dir / "root").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(root.valid());
  for (const auto resolution : {BeneathResolution::automatic, BeneathResolution::by_name}) {
    const char* how = resolution == BeneathResolution::automatic ? "automatic" : "by name";
    for (const auto& row : rows) {
      auto opened = Directory::open_beneath(root.get(), row.relative, resolution);
      if (row.error_number == 0) {
        ASSERT_TRUE(opened.ok()) << how << " " << row.relative << ": " << opened.error();
        Directory directory = std::move(opened).value();
        EXPECT_EQ(names_in(directory), row.names) << how << " " << row.relative;
      } else {
        ASSERT_FALSE(opened.ok()) << how << " " << row.relative;
        EXPECT_EQ(opened.error(), row.error_number) << how << " " << row.relative;
      }
    }
  }
}

TEST(OpenEntry, RefusesALinkAsItsOwnKindOfError) {
  TempDir dir;
  make_dir(dir / "real");
  make_file(dir / "file.txt");
  make_link("real", dir / "link");
  FileDescriptor parent(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(Directory::open_entry(parent.get(), "real").ok());
  EXPECT_EQ(Directory::open_entry(parent.get(), "link").error(), ELOOP);
  EXPECT_EQ(Directory::open_entry(parent.get(), "file.txt").error(), ENOTDIR);
  EXPECT_EQ(Directory::open_entry(parent.get(), "missing").error(), ENOENT);
}

}  // namespace
}  // namespace tarnwick::testing
