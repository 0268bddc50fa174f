/*
 * Hands work to the window's thread, asking for one wake per batch however many posts arrive
 * before the drain.
 */
#include "shell/main_thread_queue.hpp"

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
  // Runs outside the lock, so work may itself call post() without deadlock.
  for (auto& work : batch) work();
}

}  // namespace tarnwick
