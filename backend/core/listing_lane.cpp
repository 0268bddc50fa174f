// The listing lane of one page: a new listing stops the one running and takes the waiting place,
// and the waiting one it replaces is refused.
#include "core/listing_lane.hpp"

#include <mutex>
#include <optional>
#include <utility>

namespace tarnwick {

struct ListingLane::State {
  struct Waiting {
    Listing listing;
    Refusal refuse;
  };
  mutable std::mutex lock;
  std::shared_ptr<StopFlag> running;  // the flag of the listing that runs; none when idle
  std::optional<Waiting> waiting;
};

ListingLane::ListingLane() : state_(std::make_shared<State>()) {}

ListingLane::~ListingLane() = default;

void ListingLane::submit(Listing listing, Refusal refuse, TaskSpawner& tasks) {
  std::optional<State::Waiting> replaced;
  std::shared_ptr<StopFlag> superseded;
  {
    std::lock_guard guard(state_->lock);
    if (state_->running) {
      state_->running->store(true);
      replaced =
          std::exchange(state_->waiting, State::Waiting{std::move(listing), std::move(refuse)});
    } else {
      superseded = std::make_shared<StopFlag>(false);
      state_->running = superseded;
    }
  }
  // Answered off the lock: a refusal queues a script.
  if (replaced) replaced->refuse();
  if (!superseded) return;
  tasks.spawn([state = state_, listing = std::move(listing), superseded]() mutable {
    run(state, std::move(listing), std::move(superseded));
  });
}

std::size_t ListingLane::in_flight() const {
  std::lock_guard guard(state_->lock);
  return (state_->running ? 1 : 0) + (state_->waiting ? 1 : 0);
}

void ListingLane::run(const std::shared_ptr<State>& state, Listing listing,
                      std::shared_ptr<StopFlag> superseded) {
  for (;;) {
    try {
      listing(*superseded);
    } catch (...) {
      // The lane must not stay busy for ever: what waits is refused, and the lane is free.
      std::optional<State::Waiting> left;
      {
        std::lock_guard guard(state->lock);
        state->running.reset();
        left = std::exchange(state->waiting, std::nullopt);
      }
      if (left) left->refuse();
      throw;
    }
    listing = nullptr;  // what it held goes before the next one starts
    std::lock_guard guard(state->lock);
    if (!state->waiting) {
      state->running.reset();
      return;
    }
    listing = std::move(state->waiting->listing);
    state->waiting.reset();
    superseded = std::make_shared<StopFlag>(false);
    state->running = superseded;
  }
}

}  // namespace tarnwick
