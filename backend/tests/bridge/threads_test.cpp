#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "bridge/threads.hpp"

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
  WorkerPool pool(2);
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
  WorkerPool pool(1);
  pool.submit([] { throw std::runtime_error("boom"); });
  std::promise<void> done;
  pool.submit([&] { done.set_value(); });
  EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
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
  EXPECT_LE(threads.size(), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace tarnwick::testing
