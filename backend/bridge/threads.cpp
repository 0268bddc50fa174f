// The program's two crossings between threads: the queue to the window's thread and the
// workers.
#include "bridge/threads.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "util/standard_output.hpp"

namespace tarnwick {

void MainThreadQueue::post(std::function<void()> work) {
  bool ask_for_wake = false;
  {
    std::lock_guard guard(lock_);
    pending_.push_back(std::move(work));
    ask_for_wake = !wake_asked_;
    wake_asked_ = true;
  }
  if (ask_for_wake) wake_();
}

void MainThreadQueue::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard guard(lock_);
    batch.swap(pending_);
    wake_asked_ = false;
  }
  for (auto& work : batch) work();
}

namespace {

// How long a worker beyond the kept ones waits for another task before it ends.
constexpr std::chrono::seconds kExtraWorkerLinger{10};

void run_task(const std::function<void()>& task) {
  // A task that throws must not end the process through std::terminate.
  try {
    task();
  } catch (const std::exception& failure) {
    write_error_line(std::string("background task failed: ") + failure.what());
  } catch (...) {
    write_error_line("background task failed");
  }
}

}  // namespace

WorkerPool::WorkerPool(unsigned kept_workers, std::chrono::milliseconds linger, PoolGrowth growth)
    : state_(std::make_shared<State>()) {
  state_->kept = std::max(kept_workers, 1u);
  state_->grows = growth == PoolGrowth::grows;
  state_->linger = linger;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard guard(state_->lock);
    state_->stopping = true;
    state_->tasks.clear();
  }
  state_->ready.notify_all();
}

void WorkerPool::submit(std::function<void()> task) {
  bool start_worker = false;
  {
    std::lock_guard guard(state_->lock);
    state_->tasks.push_back(std::move(task));
    // Every queued task has a free worker of its own, or gets a new one while the pool may
    // have one more.
    const bool may_start = state_->grows || state_->workers < state_->kept;
    if (state_->tasks.size() > state_->free && may_start) {
      start_worker = true;
      ++state_->workers;
      ++state_->free;
    }
  }
  state_->ready.notify_one();
  if (!start_worker) return;
  try {
    std::thread([state = state_] { work(state); }).detach();
  } catch (const std::system_error& failure) {
    // No thread to be had: the task waits for the next worker to come free.
    {
      std::lock_guard guard(state_->lock);
      --state_->workers;
      --state_->free;
    }
    write_error_line(std::string("cannot start a worker: ") + failure.what());
  }
}

void WorkerPool::work(const std::shared_ptr<State>& state) {
  std::unique_lock guard(state->lock);
  for (;;) {
    if (state->stopping) break;
    if (!state->tasks.empty()) {
      std::function<void()> task = std::move(state->tasks.front());
      state->tasks.pop_front();
      --state->free;
      guard.unlock();
      run_task(task);
      task = nullptr;  // what the task holds is released off the lock
      guard.lock();
      ++state->free;
      continue;
    }
    const bool woken = state->ready.wait_for(
        guard, state->linger, [&] { return state->stopping || !state->tasks.empty(); });
    if (!woken && state->workers > state->kept) break;
  }
  --state->free;
  --state->workers;
}

unsigned WorkerPool::workers() const {
  std::lock_guard guard(state_->lock);
  return state_->workers;
}

std::size_t WorkerPool::waiting() const {
  std::lock_guard guard(state_->lock);
  return state_->tasks.size();
}

void LazyTaskRuntime::spawn_walk(std::function<void()> task) {
  std::call_once(walks_created_, [this] {
    walks_ = std::make_unique<WorkerPool>(std::thread::hardware_concurrency(), kExtraWorkerLinger,
                                          PoolGrowth::bounded);
  });
  walks_->submit(std::move(task));
}

void LazyTaskRuntime::spawn(std::function<void()> task) {
  std::call_once(created_, [this] {
    pool_ = std::make_unique<WorkerPool>(std::thread::hardware_concurrency(), kExtraWorkerLinger);
  });
  pool_->submit(std::move(task));
}

}  // namespace tarnwick
