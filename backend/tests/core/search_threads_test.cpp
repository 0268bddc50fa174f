// Every command runs on a worker thread, searches beside each other and beside listings; these
// tests are the ones to run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

#include "core/commands.hpp"
#include "core/errors.hpp"
#include "tests/core/search_test_support.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"
#include "util/json.hpp"
#include "util/standard_output.hpp"

namespace tarnwick::testing {
namespace {

// Runs each task on its own thread, as the task runtime's workers would.
class ThreadSpawner : public TaskSpawner {
 public:
  ~ThreadSpawner() override { join_all(); }
  void spawn(std::function<void()> task) override { threads_.emplace_back(std::move(task)); }
  void join_all() {
    for (auto& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  std::vector<std::thread> threads_;
};

// Enough paths that each search writes several blocks of standard output.
void make_wide_tree(const std::string& root) {
  for (int folder = 0; folder < 6; ++folder) {
    for (int index = 0; index < 500; ++index) {
      make_file(root + "/folder-" + std::to_string(folder) + "/a-file-with-a-long-name-" +
                std::to_string(index) + ".txt");
    }
  }
}

CommandCall search_call(const std::string& query, const std::string& path,
                        std::shared_ptr<RecordingCaller> caller) {
  return make_call("search_files", R"({"q":")" + query + R"(","path":")" + path + R"("})",
                   std::move(caller));
}

TEST(SearchThreads, TwoSearchesAtOnceInterleaveWholeLines) {
  TempDir dir;
  make_wide_tree(dir / "wide");
  const auto paths = read_order_paths(dir / "wide");
  auto caller = std::make_shared<RecordingCaller>();

  ::testing::internal::CaptureStdout();
  {
    ThreadSpawner workers;
    dispatch_command(search_call("", dir / "wide", caller), workers);
    dispatch_command(search_call("name-1", dir / "wide", caller), workers);
  }
  // The lines are written by a thread of their own.
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  const std::string out = ::testing::internal::GetCapturedStdout();

  std::map<std::string, int> seen;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) ++seen[line];
  EXPECT_EQ(seen.size(), paths.size() + 1);
  for (const auto& path : paths) EXPECT_EQ(seen[path], 2) << path;
  EXPECT_EQ(seen["Done searching"], 2);

  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 2u);
  for (const auto& answer : answers) EXPECT_EQ(answer.json_value, "null");
  int finals = 0;
  for (const auto& piece : caller->emitter().pieces()) finals += piece.last;
  EXPECT_EQ(finals, 2);
  EXPECT_EQ(caller->emitter().streams(), 2u);
}

TEST(SearchThreads, ListingsRunBesideASearch) {
  TempDir dir;
  make_wide_tree(dir / "wide");
  make_search_tree(dir / "tree");
  auto caller = std::make_shared<RecordingCaller>();

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  std::size_t listings = 0;
  {
    ThreadSpawner workers;
    dispatch_command(search_call("", dir.path(), caller), workers);
    for (int round = 0; round < 20; ++round) {
      for (const char* folder : {"tree", "tree/links", "wide/folder-3", "tree/docs"}) {
        dispatch_command(make_call("open_dir", R"({"fullPath":")" + dir / folder + R"("})", caller),
                         workers);
        ++listings;
      }
    }
  }
  // Lines are written by a thread of their own: all of them before the capture ends.
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();

  // Every listing is answered; a newer one of the page supersedes the older ones still
  // running or waiting, which are refused, and the newest is answered with its folder.
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), listings + 1);
  std::size_t listed = 0;
  for (const auto& answer : answers) {
    if (answer.callback_id == kSuccessId) {
      ++listed;
    } else {
      EXPECT_EQ(answer.json_value, json_string(superseded_listing_text()));
    }
  }
  EXPECT_GE(listed, 2u) << "the search's answer and the newest listing";
  // Listings of a page are answered one after the other: the last listing answer is the newest.
  const auto last_listing = std::find_if(answers.rbegin(), answers.rend(), [](const auto& answer) {
    return answer.json_value != "null";
  });
  ASSERT_NE(last_listing, answers.rend());
  EXPECT_EQ(last_listing->callback_id, kSuccessId);
  EXPECT_NE(last_listing->json_value.find(dir / "tree/docs"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::testing
