#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace tarnwick {

/// Work carried from any thread to the window's thread and run there in posting order.
class MainThreadQueue {
 public:
  /// `wake` asks the window's thread to call drain() soon; it is called, from the posting
  /// thread, when work arrives and no drain has been asked for yet.
  explicit MainThreadQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  /// Queues `work`, from any thread.
  void post(std::function<void()> work);

  /// Runs, on the window's thread, all work posted so far, in order; work posted meanwhile
  /// waits for the next drain.
  void drain();

 private:
  std::function<void()> wake_;
  std::mutex lock_;
  std::deque<std::function<void()>> pending_;
  bool wake_asked_ = false;
};

}  // namespace tarnwick
