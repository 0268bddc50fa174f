// The program's two crossings between threads: work carried to the window's thread, and tasks
// run off it.
#pragma once

#include <chrono>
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

/// Whether a pool starts a worker beyond its kept ones when none is free.
enum class PoolGrowth { grows, bounded };

/// Detached worker threads that run queued tasks to their end. In a growing pool a task never
/// waits behind another: when no worker is free for it, one more is started, and workers beyond
/// the kept number end once they have been idle for a while. In a bounded pool at most the kept
/// number run and further tasks wait in order. Workers never keep the process alive, and
/// whatever still runs at exit is abandoned.
class WorkerPool {
 public:
  /// Keeps `kept_workers` workers once started, and, when it `grows`, lets each further one end
  /// after `linger` without a task.
  WorkerPool(unsigned kept_workers, std::chrono::milliseconds linger,
             PoolGrowth growth = PoolGrowth::grows);
  /// Stops taking tasks; running tasks finish on their detached threads, queued ones are dropped.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Hands `task` to a free worker, starting one when none is free and the pool may have
  /// one more; otherwise it waits its turn.
  void submit(std::function<void()> task);

  /// How many workers are started and not yet ended.
  unsigned workers() const;
  /// How many tasks wait for a worker.
  std::size_t waiting() const;

 private:
  struct State {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    unsigned workers = 0;  // started and not yet ended
    unsigned free = 0;     // of those, the ones not running a task
    unsigned kept = 0;
    bool grows = true;
    std::chrono::milliseconds linger{};
    bool stopping = false;
  };
  static void work(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

/// The task runtime handed to the command handler: a pool that keeps one worker per core and
/// adds more while every worker is busy, so a listing is never held up by walks or a slow
/// launcher; and, beside it, a bounded pool of one worker per core for the searches' walks,
/// where further walks wait in order. Each pool is created when its first task comes and kept
/// as long as the runtime (the program's lives until the process ends).
class LazyTaskRuntime final : public TaskSpawner {
 public:
  /// Starts `task` on a worker and returns at once.
  void spawn(std::function<void()> task) override;
  /// Queues the walk `task` for the walks' pool and returns at once.
  void spawn_walk(std::function<void()> task) override;

 private:
  std::once_flag created_;
  std::once_flag walks_created_;
  // Destroyed with the runtime; tasks already running finish on their detached threads.
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<WorkerPool> walks_;
};

}  // namespace tarnwick
