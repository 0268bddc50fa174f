// The checks a request from another program passes: file:// addresses of this computer with
// UTF-8 paths, limits on items and windows, one window per folder.
#include "core/file_address.hpp"

#include <gtest/gtest.h>

#include "core/errors.hpp"

namespace tarnwick::testing {
namespace {

// An empty host, "localhost" and the single-slash form all mean this computer. The query and
// fragment are dropped and escapes are decoded, but %00 and malformed escapes give no path. The
// path is raw bytes at this stage: %FF is accepted here and refused only by read_requested_items.
TEST(FileAddress, ReadsLocalAddressesIntoPaths) {
  const struct {
    std::string_view address;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///tmp/x", "/tmp/x"},
      {"file://localhost/srv/a%20b", "/srv/a b"},
      {"file:/srv/y", "/srv/y"},
      {"file:///a/b?query#part", "/a/b"},
      {"file:///a/%FFname", "/a/\xFFname"},
      {"file:///", "/"},
      {"file://server/share", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:relative/x", std::nullopt},
      {"file:///a/%00b", std::nullopt},
      {"file:///a/%G1", std::nullopt},
      {"file:///a/%4", std::nullopt},
      {"https://example.org/x", std::nullopt},
      {"/tmp/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(local_path_of(c.address), c.path) << c.address;
}

// One bad address refuses the whole request, even after a good one. There are two refusals: an
// address that local_path_of cannot read, and one whose decoded path is not UTF-8. %C3 falls under
// the second, since it starts a two-byte character that has no second byte.
TEST(RequestedItems, TakesOnlyLocalUtf8PathsAndRefusesTheWholeRequestOtherwise) {
  const struct {
    std::vector<std::string_view> addresses;
    std::vector<std::string> paths;  // empty with a refusal
    // An empty refusal marks a row that must be accepted, and the loop picks its branch by it.
    std::string refusal;
  } cases[] = {
      {{}, {}, ""},
      {{"file:///tmp/x", "file:///home/ann/Caf%C3%A9"}, {"/tmp/x", "/home/ann/Café"}, ""},
      {{"file:///tmp/x", "http://example.org/"},
       {},
       "Only file:// addresses of this computer can be shown, not http://example.org/"},
      {{"/tmp/x"}, {}, "Only file:// addresses of this computer can be shown, not /tmp/x"},
      {{"tmp/x"}, {}, "Only file:// addresses of this computer can be shown, not tmp/x"},
      {{"file:tmp/x"}, {}, "Only file:// addresses of this computer can be shown, not file:tmp/x"},
      {{"file://other/tmp"},
       {},
       "Only file:// addresses of this computer can be shown, not file://other/tmp"},
      {{"file:///tmp/%00"},
       {},
       "Only file:// addresses of this computer can be shown, not file:///tmp/%00"},
      {{"file:///tmp/%FF"}, {}, "file:///tmp/%FF does not name a UTF-8 path"},
      {{"file:///tmp/%C3"}, {}, "file:///tmp/%C3 does not name a UTF-8 path"},
  };
  for (const auto& c : cases) {
    const auto read = read_requested_items(c.addresses);
    if (c.refusal.empty()) {
      ASSERT_TRUE(read.ok()) << error_text(read.error());
      EXPECT_EQ(read.value(), c.paths);
    } else {
      ASSERT_FALSE(read.ok()) << c.refusal;
      EXPECT_EQ(error_text(read.error()), c.refusal);
    }
  }
}

// The limit counts addresses, not distinct paths: the same address is repeated kMaxRequestedItems
// times and passes, and one more is refused. The expected text spells out 1024, so it has to
// change together with the constant.
TEST(RequestedItems, RefusesMoreItemsThanTheLimit) {
  const std::vector<std::string_view> most(kMaxRequestedItems, "file:///tmp/x");
  EXPECT_TRUE(read_requested_items(most).ok());
  std::vector<std::string_view> too_many = most;
  too_many.push_back("file:///tmp/x");
  const auto read = read_requested_items(too_many);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(error_text(read.error()), "A request may name at most 1024 items");
}

TEST(RequestedItems, OpensOneWindowPerFolderUpToTheLimit) {
  // Repeats are dropped and the order of first appearance is kept.
  EXPECT_EQ(distinct_windows({"/a", "/b", "/a", "/c"}).value(),
            (std::vector<std::string>{"/a", "/b", "/c"}));
  // "/a/x" claims the folder /a, so "/a/y" and "/a/z" drop out. "/b/" claims the folder "/" and
  // loses its trailing slash, which leaves nothing for the last item "/", whose folder is "/" as
  // well. "/c/d/" is kept as "/c/d".
  EXPECT_EQ(first_item_of_each_folder({"/a/x", "/a/y", "/b/", "/c/d/", "/a/z", "/"}).value(),
            (std::vector<std::string>{"/a/x", "/b", "/c/d"}));
  std::vector<std::string> folders;
  // The <= makes one item more than the limit, each in a folder of its own, so that no repeat can
  // bring the count down. Leaving out the last one gives exactly the limit.
  for (std::size_t i = 0; i <= kMaxRequestedWindows; ++i) {
    folders.push_back("/f" + std::to_string(i) + "/item");
  }
  std::vector<std::string> most(folders.begin(), folders.end() - 1);
  EXPECT_TRUE(distinct_windows(most).ok());
  EXPECT_TRUE(first_item_of_each_folder(most).ok());
  EXPECT_EQ(error_text(distinct_windows(folders).error()), "A request may open at most 16 windows");
  EXPECT_EQ(error_text(first_item_of_each_folder(folders).error()),
            "A request may open at most 16 windows");
}

// A trailing slash does not count as a level, so "/a/b/" has the folder "/a" just as "/a/b" does.
// The root is its own folder, also when written "//".
TEST(RequestedItems, FolderOfAPath) {
  const struct {
    std::string_view path;
    std::string folder;
  } cases[] = {{"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"//", "/"}};
  for (const auto& c : cases) EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
}

}  // namespace
}  // namespace tarnwick::testing
