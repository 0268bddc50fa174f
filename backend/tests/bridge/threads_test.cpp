// Tests of the crossings between threads: the queue to the window's thread, the worker pool and the
// task runtime that searches run on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "bridge/threads.hpp"
#include "core/commands.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"
#include "util/standard_output.hpp"

namespace tarnwick::testing {
namespace {

using namespace std::chrono_literals;

TEST(MainThreadQueueTest, AsksForOneWakePerDrainAndRunsInPostingOrder) {
  int wakes = 0;
  std::vector<int> order;
  MainThreadQueue queue([&] { ++wakes; });
  for (int i = 0; i < 3; ++i) queue.post([&order, i] { order.push_back(i); });
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(order.empty());
  queue.drain();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  queue.post([&] { order.push_back(3); });
  EXPECT_EQ(wakes, 2);
  queue.drain();
  queue.drain();  // nothing left: nothing runs twice
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  int wakes = 0;
  std::vector<std::string> order;
  MainThreadQueue* queue_pointer = nullptr;
  MainThreadQueue queue([&] { ++wakes; });
  queue_pointer = &queue;
  queue.post([&] {
    order.push_back("outer");
    queue_pointer->post([&] { order.push_back("inner"); });
  });
  queue.post([&] { order.push_back("second"); });
  queue.drain();
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "second"}));
  EXPECT_EQ(wakes, 2);
  queue.drain();
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "second", "inner"}));
}

TEST(MainThreadQueueTest, KeepsEachThreadsOrderAcrossThreads) {
  std::atomic<int> wakes = 0;
  MainThreadQueue queue([&] { ++wakes; });
  std::vector<std::pair<int, int>> seen;  // touched only by drain, on this thread
  std::vector<std::thread> posters;
  for (int thread = 0; thread < 4; ++thread) {
    posters.emplace_back([&, thread] {
      for (int i = 0; i < 500; ++i) queue.post([&, thread, i] { seen.emplace_back(thread, i); });
    });
  }
  for (auto& poster : posters) poster.join();
  queue.drain();
  ASSERT_EQ(seen.size(), 2000u);
  std::vector<int> next(4, 0);
  for (const auto& [thread, i] : seen) EXPECT_EQ(i, next[thread]++);
  EXPECT_GE(wakes.load(), 1);
}

TEST(WorkerPoolTest, RunsTasksOffTheCallingThreadSideBySide) {
  WorkerPool pool(2, 10s);
  std::promise<std::thread::id> first_started;
  std::promise<void> second_done;
  auto second_done_future = second_done.get_future();
  // The first task waits for the second: both finish only when two workers run at once.
  std::promise<void> first_done;
  pool.submit([&] {
    first_started.set_value(std::this_thread::get_id());
    second_done_future.wait();
    first_done.set_value();
  });
  pool.submit([&] { second_done.set_value(); });
  EXPECT_NE(first_started.get_future().get(), std::this_thread::get_id());
  EXPECT_EQ(first_done.get_future().wait_for(10s), std::future_status::ready);
}

TEST(WorkerPoolTest, AThrowingTaskLeavesThePoolWorking) {
  WorkerPool pool(1, 10s);
  pool.submit([] { throw std::runtime_error("boom"); });
  std::promise<void> done;
  pool.submit([&] { done.set_value(); });
  EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
}

// The threads of this process, as the system lists them.
std::size_t count_threads() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

TEST(WorkerPoolTest, AQuickTaskRunsWhileEveryKeptWorkerIsHeld) {
  // Two searches and a launcher that waits for its program hold two kept workers and more.
  WorkerPool pool(2, 10s);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> held = 0;
  for (int i = 0; i < 3; ++i) {
    pool.submit([released, &held] {
      ++held;
      released.wait();
    });
  }
  std::promise<void> listed;
  pool.submit([&] { listed.set_value(); });
  EXPECT_EQ(listed.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(held.load(), 3);
  release.set_value();
}

// The thread count once it has stopped changing: workers of pools destroyed by earlier tests
// may still be on their way out. A thread is started and joined first, because
// ThreadSanitizer starts a helper thread of its own with the first thread a process makes.
std::size_t settled_thread_count() {
  std::thread([] {}).join();
  std::size_t count = count_threads();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (auto stable_since = std::chrono::steady_clock::now();
       std::chrono::steady_clock::now() - stable_since < 200ms &&
       std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(10ms);
    const std::size_t now = count_threads();
    if (now != count) stable_since = std::chrono::steady_clock::now();
    count = now;
  }
  return count;
}

TEST(WorkerPoolTest, WorkersBeyondTheKeptOnesEndOnceIdle) {
  const std::size_t before = settled_thread_count();
  {
    WorkerPool pool(1, 50ms);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started = 0;
    for (int i = 0; i < 4; ++i) {
      pool.submit([released, &started] {
        ++started;
        released.wait();
      });
    }
    while (started.load() < 4) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(count_threads(), before + 4);
    release.set_value();
    // The three extra workers end; the kept one waits for the next task.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (count_threads() > before + 1 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(count_threads(), before + 1);

    // A task after that is run by the kept worker, with no thread started for it.
    std::promise<void> done;
    pool.submit([&] { done.set_value(); });
    EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(count_threads(), before + 1);
  }
  // Destroying the pool ends the kept worker too.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (count_threads() > before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(count_threads(), before);
}

TEST(WorkerPoolTest, ABoundedPoolRunsAtMostItsKeptWorkersAndQueuesTheRest) {
  WorkerPool pool(2, 10s, PoolGrowth::bounded);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started = 0;
  std::atomic<int> finished = 0;
  for (int i = 0; i < 5; ++i) {
    pool.submit([released, &started, &finished] {
      ++started;
      released.wait();
      ++finished;
    });
  }
  EXPECT_EQ(pool.workers(), 2u);
  while (started.load() < 2) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(pool.waiting(), 3u) << "no third task starts while two run";
  release.set_value();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (finished.load() < 5 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(finished.load(), 5);
  EXPECT_EQ(pool.workers(), 2u);
}

// Waits, at most a generous while, until `done` holds; returns whether it does.
template <class Condition>
bool eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

// Fifty searches of one page at once, its page taking no match: the walks run one per core and
// pause, the rest wait as queued tasks rather than threads; a listing is answered meanwhile;
// each stop is answered as it is asked, and then every search ends and is answered.
TEST(LazyTaskRuntimeTest, FiftySearchesRunOnePerCoreAndEachStopIsAnsweredAtOnce) {
  TempDir dir;
  // Long names, more than kMaxWaitingPieces + 1 pieces of them: a page that takes nothing
  // makes each walk pause long before its end.
  for (int index = 0; index < 10'000; ++index) {
    make_file(dir / ("many/" + std::string(240, 'n') + std::to_string(index)));
  }
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  auto caller = std::make_shared<RecordingCaller>();
  caller->emitter().hold_pieces(true);
  // The standard streams' writer threads start with the first line written: they are counted
  // among the threads there before.
  ASSERT_TRUE(wait_for_standard_streams(std::chrono::steady_clock::now() + 60s));
  const std::size_t before = settled_thread_count();
  constexpr std::size_t kSearches = 50;
  const auto search_id = [](std::size_t index) { return "s" + std::to_string(index); };

  ::testing::internal::CaptureStdout();
  {
    LazyTaskRuntime runtime;
    for (std::size_t index = 0; index < kSearches; ++index) {
      dispatch_command(make_call("search_files",
                                 R"({"q":"n","path":")" + dir / "many" + R"(","searchId":")" +
                                     search_id(index) + R"("})",
                                 caller),
                       runtime);
    }
    EXPECT_TRUE(eventually([&] {
      return caller->emitter().streams() == cores && caller->emitter().waits() > 100 * cores;
    })) << "the first walks pause while the page takes nothing: "
        << caller->emitter().streams() << " streams, " << caller->emitter().waits() << " waits";
    EXPECT_EQ(caller->emitter().streams(), cores) << "the other walks wait their turn";
    EXPECT_LE(count_threads(), before + cores);

    dispatch_command(make_call("open_dir", R"({"fullPath":")" + dir.path() + R"("})", caller),
                     runtime);
    EXPECT_TRUE(eventually([&] { return caller->answers().size() == 1; }))
        << "a listing does not wait behind the walks";
    EXPECT_LE(count_threads(), before + cores + 1);

    for (std::size_t index = 0; index < kSearches; ++index) {
      // Walks stopped before this one may end and be answered meanwhile, from their threads.
      const std::size_t answered = caller->answers().size();
      dispatch_command(
          make_call("stop_search", R"({"searchId":")" + search_id(index) + R"("})", caller),
          runtime);
      EXPECT_GT(caller->answers().size(), answered) << "a stop is answered as it is asked";
    }
    caller->emitter().take_when_waited_for(true);
    EXPECT_TRUE(eventually([&] { return caller->answers().size() == 1 + 2 * kSearches; }));
    EXPECT_LE(count_threads(), before + cores + 1);
  }
  // Lines are written by a thread of their own: all of them before the capture ends.
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  ::testing::internal::GetCapturedStdout();

  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1 + 2 * kSearches);
  for (const auto& answer : answers) EXPECT_EQ(answer.callback_id, kSuccessId);
  EXPECT_EQ(caller->searches().size(), 0u);
  EXPECT_EQ(caller->emitter().streams(), kSearches);
}

TEST(LazyTaskRuntimeTest, RunsEverySpawnedTaskToItsEnd) {
  LazyTaskRuntime runtime;
  std::atomic<int> finished = 0;
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::promise<void> all_done;
  for (int i = 0; i < 50; ++i) {
    runtime.spawn([&] {
      {
        std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
      }
      if (++finished == 50) all_done.set_value();
    });
  }
  ASSERT_EQ(all_done.get_future().wait_for(10s), std::future_status::ready);
  std::lock_guard guard(lock);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

}  // namespace
}  // namespace tarnwick::testing
