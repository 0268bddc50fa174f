#include "bridge/threads.hpp"

#include <algorithm>
#include <exception>
#include <string>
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

WorkerPool::WorkerPool(unsigned workers) : state_(std::make_shared<State>()) {
  for (unsigned i = 0; i < std::max(workers, 1u); ++i) {
    std::thread([state = state_] { work(state); }).detach();
  }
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
  {
    std::lock_guard guard(state_->lock);
    state_->tasks.push_back(std::move(task));
  }
  state_->ready.notify_one();
}

void WorkerPool::work(const std::shared_ptr<State>& state) {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock guard(state->lock);
      state->ready.wait(guard, [&] { return state->stopping || !state->tasks.empty(); });
      if (state->stopping) return;
      task = std::move(state->tasks.front());
      state->tasks.pop_front();
    }
    // A task that throws must not end the process through std::terminate.
    try {
      task();
    } catch (const std::exception& failure) {
      write_error_line(std::string("background task failed: ") + failure.what());
    } catch (...) {
      write_error_line("background task failed");
    }
  }
}

void LazyTaskRuntime::spawn(std::function<void()> task) {
  std::call_once(created_, [this] {
    pool_ = std::make_unique<WorkerPool>(std::thread::hardware_concurrency());
  });
  pool_->submit(std::move(task));
}

}  // namespace tarnwick
