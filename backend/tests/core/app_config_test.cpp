/*
 * Checks three things the application fixes in code: its configuration values, the pattern a
 * target must match before the shell may open it, and the parser for version strings. Each test
 * calls its function directly and shares no state with the others, so they can run in any order.
 */
#include "main/app_config.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace tarnwick::testing {
namespace {

TEST(AppConfig, DescribesTheOneWindow) {
  const AppConfig config = app_config();
  EXPECT_EQ(config.product_name, "tarnwick");
  // Asserted rather than expected, because windows[0] below would read past the end of an empty
  // list.
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowSpec& window = config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "files");
  EXPECT_EQ(window.width, 800.0);
  EXPECT_EQ(window.height, 600.0);
  EXPECT_FALSE(window.center);
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.min_width || window.max_width || window.x);
  EXPECT_FALSE(window.theme.has_value());
  EXPECT_FALSE(config.security.csp.has_value());
  EXPECT_TRUE(config.security.remote_ipc_access.empty());
  EXPECT_EQ(config.dist_dir, "../dist");
  EXPECT_EQ(config.packaging.icons.front(), "icons/32x32.png");
  EXPECT_EQ(config.packaging.icons.size(), 5u);
}

TEST(AppConfig, ShellOpenPatternAdmitsOnlyMailTelAndWeb) {
  const std::regex pattern{std::string(shell_open_pattern)};
  const struct {
    const char* target;
    bool allowed;
  } rows[] = {
      {"mailto:a@example.org", true},
      {"tel:123456", true},
      {"https://example.org", true},
      {"http://host/path", true},
      {"file:///etc/passwd", false},
      {"/home/ann/x", false},
      {"mailto:", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& row : rows) {
    // regex_search accepts a match anywhere in the target, so whatever ties a scheme to the start
    // must stand in the pattern itself.
    EXPECT_EQ(std::regex_search(row.target, pattern), row.allowed) << row.target;
  }
}

TEST(AppConfig, ParsesSemanticVersions) {
  const auto version = parse_semantic_version("0.0.0");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major + version->minor + version->patch, 0u);
  const auto full = parse_semantic_version("1.22.3-beta.1+build.5");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->minor, 22u);
  EXPECT_EQ(full->pre_release, "beta.1");
  EXPECT_EQ(full->build, "build.5");
  // These cover empty text, missing parts, a leading zero, a fourth part, a letter for a number, a
  // hyphen with nothing after it and an empty middle part.
  for (const char* bad : {"", "1", "1.2", "01.2.3", "1.2.3.4", "1.2.x", "1.2.3-", "1..3"}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
  EXPECT_EQ(package_info().authors, "you");
}

}  // namespace
}  // namespace tarnwick::testing
