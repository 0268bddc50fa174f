// The listings of one page, kept to one running and one waiting, so that a page that asks again
// and again (a held refresh key) never piles listings up.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "core/command_call.hpp"
#include "core/running_searches.hpp"

namespace tarnwick {

/// One page's listings: at most one runs and at most one waits. A newer listing tells the
/// running one to stop, takes the place of the waiting one, whose call is refused, and runs
/// once the running one has ended, on the same worker.
class ListingLane {
 public:
  /// A listing: runs on a worker and watches `superseded`, which is set once a newer listing
  /// arrives in the lane; it answers its call either way.
  using Listing = std::function<void(const StopFlag& superseded)>;
  /// Answers the call of a listing that a newer one replaced before it started.
  using Refusal = std::function<void()>;

  ListingLane();
  ~ListingLane();
  ListingLane(const ListingLane&) = delete;
  ListingLane& operator=(const ListingLane&) = delete;

  /// Starts `listing` on `tasks` when none runs; otherwise it waits, as described above.
  /// `refuse` is called here, on the caller's thread, for the listing it replaces.
  void submit(Listing listing, Refusal refuse, TaskSpawner& tasks);

  /// How many listings run or wait.
  std::size_t in_flight() const;

 private:
  struct State;
  static void run(const std::shared_ptr<State>& state, Listing listing,
                  std::shared_ptr<StopFlag> superseded);

  std::shared_ptr<State> state_;
};

}  // namespace tarnwick
