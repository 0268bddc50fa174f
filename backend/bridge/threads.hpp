// The program's two crossings between threads: work carried to the window's thread, and tasks
// run off it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "core/command_call.hpp"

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

/// Detached worker threads that run queued tasks to their end; they never keep the process
/// alive, and whatever still runs at exit is abandoned.
class WorkerPool {
 public:
  /// Starts `workers` threads (at least one).
  explicit WorkerPool(unsigned workers);
  /// Stops taking tasks; running tasks finish on their detached threads, queued ones are dropped.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues `task` for the next free worker.
  void submit(std::function<void()> task);

 private:
  struct State {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
  };
  static void work(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

/// The task runtime handed to the command handler: a pool with one worker per core, created
/// when the first task is spawned and kept as long as the runtime (the program's lives until
/// the process ends).
class LazyTaskRuntime final : public TaskSpawner {
 public:
  /// Starts `task` on a worker and returns at once.
  void spawn(std::function<void()> task) override;

 private:
  std::once_flag created_;
  // Destroyed with the runtime; tasks already running finish on their detached threads.
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace tarnwick
