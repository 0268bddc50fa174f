// Tests of the page's origin and of the address the page starts at.
#include "bridge/page_origin.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tarnwick::testing {
namespace {

TEST(PageOriginTest, OriginsAreWholeSchemesAndAuthorities) {
  struct Row {
    std::string address;
    std::optional<std::string> origin;
  };
  for (const Row& row : {
           Row{"tarnwick://localhost/index.html", "tarnwick://localhost"},
           Row{"tarnwick://localhost", "tarnwick://localhost"},
           Row{"Tarnwick://LocalHost?x", "tarnwick://localhost"},
           Row{"tarnwick://localhost.evil/x", "tarnwick://localhost.evil"},
           Row{"tarnwick://localhost:1/x", "tarnwick://localhost:1"},
           Row{"https://example.com/a#b", "https://example.com"},
           Row{"tarnwick://a@localhost/", std::nullopt},
           Row{"tarnwick:///index.html", std::nullopt},
           Row{"about:blank", std::nullopt},
           Row{"1x://host/", std::nullopt},
           Row{"", std::nullopt},
       }) {
    EXPECT_EQ(origin_of(row.address), row.origin) << row.address;
  }
}

TEST(PageOriginTest, TheStartAddressIsThePagePathUnderTheOrigin) {
  EXPECT_EQ(page_address("index.html"), "tarnwick://localhost/index.html");
  // A leading slash in the path is not doubled.
  EXPECT_EQ(page_address("/index.html"), "tarnwick://localhost/index.html");
  EXPECT_TRUE(is_page_origin(page_address("index.html")));
}

}  // namespace
}  // namespace tarnwick::testing
