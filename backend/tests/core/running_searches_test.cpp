// Tests of the running searches of a page: stopping by name, stopping all, and forgetting a search
// that ended.
#include "core/running_searches.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

TEST(RunningSearches, StopsEverySearchOfTheNameAndNoOther) {
  RunningSearches searches;
  const auto first = searches.add("a");
  const auto again = searches.add("a");
  const auto other = searches.add("b");
  EXPECT_FALSE(first->load());
  searches.stop("a");
  EXPECT_TRUE(first->load());
  EXPECT_TRUE(again->load());
  EXPECT_FALSE(other->load());
  // Names are compared whole and exactly.
  for (const char* name : {"", "B", "b ", "ab"}) searches.stop(name);
  EXPECT_FALSE(other->load());
}

TEST(RunningSearches, AnUnnamedSearchIsStoppedOnlyWithAllTheOthers) {
  RunningSearches searches;
  const auto unnamed = searches.add(std::nullopt);
  const auto named = searches.add("a");
  EXPECT_EQ(searches.size(), 2u);
  for (const char* name : {"", "a"}) searches.stop(name);
  EXPECT_FALSE(unnamed->load()) << "no name the page gives reaches it";
  EXPECT_TRUE(named->load());
  searches.stop_all();
  EXPECT_TRUE(unnamed->load());
}

TEST(RunningSearches, ForgetsOnlyTheSearchThatEnded) {
  RunningSearches searches;
  const auto first = searches.add("a");
  const auto second = searches.add("a");
  searches.remove(first);
  EXPECT_EQ(searches.size(), 1u);
  searches.remove(first);  // twice changes nothing
  EXPECT_EQ(searches.size(), 1u);
  searches.stop("a");
  EXPECT_TRUE(second->load());
  EXPECT_FALSE(first->load()) << "an ended search is not stopped again";
  searches.remove(second);
  EXPECT_EQ(searches.size(), 0u);
  searches.stop("a");  // nothing to stop is no error
}

}  // namespace
}  // namespace tarnwick::testing
