// The pages as the bridge sees them: answering one page (`PageCaller`) and sending events and
// streams to every page (`EventBroadcaster`).
#include "bridge/pages.hpp"

#include <utility>

#include "bridge/message.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

std::string invalid_name_error(std::string_view name) {
  return "cannot emit event `" + std::string(name) + "`: " + std::string(kInvalidEventNameMessage);
}

}  // namespace

bool run_script(Page& page, PageScript script) {
  if (script.text) return page.call(std::move(script.source), std::move(*script.text));
  return page.evaluate(std::move(script.source));
}

// A stream of one broadcaster: each piece is numbered and counted in the broadcaster's flow.
class BroadcastStream final : public EventStream {
 public:
  BroadcastStream(EventBroadcaster& broadcaster, std::string name, std::string members_json,
                  std::uint64_t number, std::shared_ptr<EventBroadcaster::Flow> flow)
      : broadcaster_(broadcaster),
        name_(std::move(name)),
        members_json_(std::move(members_json)),
        number_(number),
        flow_(std::move(flow)) {}
  // Takes the flow out of the broadcaster's table, after which a late piece_taken() for this
  // number finds nothing. This calls into the broadcaster, which therefore has to be alive still.
  ~BroadcastStream() override { broadcaster_.close_stream(number_); }

  // True before the first piece (0 >= 0). Sending piece 0 makes sent 1 and the stream not ready,
  // until piece_taken() raises taken to 1.
  bool ready() const override { return flow_->taken.load() >= flow_->sent.load(); }

  bool wait_until_ready(std::chrono::milliseconds patience) override {
    std::unique_lock guard(flow_->lock);
    // The predicate is checked before sleeping and after every wake, so a stream that is ready
    // returns at once; when patience runs out the result is whatever ready() says then.
    return flow_->taking.wait_for(guard, patience, [this] { return ready(); });
  }

  std::optional<std::string> send(PageValue piece, bool last) override {
    // A separate load and store suffice only while one thread at a time sends on a stream;
    // piece_taken() merely reads this counter.
    const std::uint64_t number = flow_->sent.load();
    // Counted before it is queued, so that a page taking it at once is never ignored.
    flow_->sent.store(number + 1);
    // The page keeps the stream's members from its first piece.
    const std::string_view members = number == 0 ? std::string_view(members_json_) : "";
    // Read before the piece is moved away below.
    bytes_ += piece.text.size();
    auto failure =
        broadcaster_.send_piece(name_, {number_, number, last}, std::move(piece), members);
    // Asked for only after the last piece is queued, so the request follows the stream's own
    // scripts in each page.
    if (!failure && last && bytes_ >= kReleaseAfterStreamBytes) broadcaster_.release_memory();
    return failure;
  }

 private:
  EventBroadcaster& broadcaster_;
  std::string name_;
  std::string members_json_;
  std::uint64_t number_;
  std::shared_ptr<EventBroadcaster::Flow> flow_;
  std::size_t bytes_ = 0;  // of the pieces sent so far
};

EventBroadcaster::EventBroadcaster(BridgeNames names, std::vector<std::shared_ptr<Page>> pages)
    : names_(std::move(names)), pages_(std::move(pages)) {}

std::unique_ptr<EventStream> EventBroadcaster::open_stream(std::string_view name,
                                                           std::string members_json) {
  auto flow = std::make_shared<Flow>();
  std::uint64_t number;
  {
    // Guards both the number and the table. The flow is registered before the caller gets the
    // stream, so no piece can be reported for an unknown number.
    std::lock_guard guard(streams_lock_);
    number = next_stream_++;
    streams_.emplace(number, flow);
  }
  return std::make_unique<BroadcastStream>(*this, std::string(name), std::move(members_json),
                                           number, std::move(flow));
}

void EventBroadcaster::piece_taken(std::uint64_t stream, std::uint64_t piece) {
  std::lock_guard guard(streams_lock_);
  const auto found = streams_.find(stream);
  if (found == streams_.end()) return;
  Flow& flow = *found->second;
  // Taken only moves forward. With sent 3 and taken 1, piece 2 sets taken to 3 and so covers piece
  // 1 too, piece 0 is an old report and piece 3 was never sent. When several pages report the same
  // piece, the first report counts. Testing against sent first also keeps piece + 1 from
  // overflowing.
  if (piece >= flow.sent.load() || piece + 1 <= flow.taken.load()) return;
  flow.taken.store(piece + 1);
  // A waiter holds this lock from its check of ready() until it sleeps, so the notification cannot
  // fall between the two and be lost. The order is streams_lock_ first, then the flow's lock.
  std::lock_guard wake(flow.lock);
  flow.taking.notify_all();
}

std::optional<std::string> EventBroadcaster::send_piece(std::string_view name,
                                                        const StreamPlace& place, PageValue piece,
                                                        std::string_view members) {
  if (!is_valid_event_name(name)) return invalid_name_error(name);
  // Written once for all pages: the last page takes it, the others a copy.
  PageScript script =
      piece_script(names_, json_string(name), "null", place, std::move(piece), members);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    Page& page = *pages_[i];
    // run_script() takes its script by value, so passing it without a move makes the copy that
    // leaves the original for the next page.
    const bool queued =
        i + 1 == pages_.size() ? run_script(page, std::move(script)) : run_script(page, script);
    if (!queued) return closed_error(name, page);
  }
  return std::nullopt;
}

void EventBroadcaster::release_memory() {
  for (const std::shared_ptr<Page>& page : pages_) page->release_memory();
}

std::optional<std::string> EventBroadcaster::closed_error(std::string_view name,
                                                          const Page& page) const {
  return "cannot emit event `" + std::string(name) + "`: window `" + page.label() + "` is closed";
}

void EventBroadcaster::close_stream(std::uint64_t stream) {
  std::lock_guard guard(streams_lock_);
  streams_.erase(stream);
}

PageCaller::PageCaller(std::shared_ptr<Page> page, std::shared_ptr<EventBroadcaster> events,
                       const FolderWatcherFactory& watchers)
    : page_(std::move(page)), events_(std::move(events)) {
  // The callback keeps a pointer to this caller. It uses only page_ and events_, which are set
  // before the watcher is made and, being declared before it, destroyed after it.
  if (watchers) watcher_ = watchers([this](const std::string& path) { folder_changed(path); });
}

void PageCaller::answer(std::uint32_t callback_id, PageValue value) {
  // The result is dropped: a window that takes no more scripts has nobody waiting for the answer.
  run_script(*page_, answer_script(names(), callback_id, std::move(value)));
}

std::optional<std::string> PageCaller::emit_to_page(std::string_view name,
                                                    std::string_view payload_json) {
  if (!is_valid_event_name(name)) return invalid_name_error(name);
  // Carries this page's own label, where a broadcast piece carries null.
  if (page_->evaluate(event_script(names(), json_string(name), json_string(page_->label()),
                                   std::string(payload_json)))) {
    return std::nullopt;
  }
  return events_->closed_error(name, *page_);
}

StartPlace PageCaller::take_start_path() {
  std::lock_guard guard(start_lock_);
  // Leaves an empty place behind, so a start place is handed out once and later calls get the
  // default.
  return std::exchange(start_, StartPlace());
}

void PageCaller::start_at(StartPlace place) {
  std::lock_guard guard(start_lock_);
  start_ = std::move(place);
}

std::string PageCaller::shown_folder() {
  std::lock_guard guard(start_lock_);
  return shown_folder_;
}

void PageCaller::watch_folder(std::string path) {
  {
    // The lock covers only the copy and is released before the watcher is called, so
    // shown_folder() never waits for the watcher. The folder is remembered even when there is no
    // watcher.
    std::lock_guard guard(start_lock_);
    shown_folder_ = path;
  }
  if (watcher_) watcher_->watch(std::move(path));
}

void PageCaller::folder_changed(const std::string& path) {
  page_->evaluate(event_script(names(), json_string(kFolderChangedEvent),
                               json_string(page_->label()), folder_changed_payload(path)));
}

}  // namespace tarnwick
