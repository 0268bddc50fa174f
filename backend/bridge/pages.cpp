#include "bridge/pages.hpp"

#include "bridge/message.hpp"
#include "bridge/page_scripts.hpp"
#include "util/json.hpp"

namespace tarnwick {

EventBroadcaster::EventBroadcaster(BridgeNames names, std::vector<std::shared_ptr<Page>> pages)
    : names_(std::move(names)), pages_(std::move(pages)) {}

std::optional<std::string> EventBroadcaster::emit_all(std::string_view name,
                                                      std::string_view payload_json) {
  if (!is_valid_event_name(name)) {
    return "cannot emit event `" + std::string(name) +
           "`: " + std::string(kInvalidEventNameMessage);
  }
  // Written once for all pages; each page gets a copy of the same text.
  const std::string script = event_script(names_, json_string(name), "null", payload_json);
  for (const auto& page : pages_) {
    if (!page->evaluate(script)) {
      return "cannot emit event `" + std::string(name) + "`: window `" + page->label() +
             "` is closed";
    }
  }
  return std::nullopt;
}

PageCaller::PageCaller(std::shared_ptr<Page> page, std::shared_ptr<EventBroadcaster> events,
                       const FolderWatcherFactory& watchers)
    : page_(std::move(page)), events_(std::move(events)) {
  if (watchers) watcher_ = watchers([this](const std::string& path) { folder_changed(path); });
}

void PageCaller::answer(std::uint32_t callback_id, std::string json_value) {
  page_->evaluate(answer_script(callback_id, json_value));
}

void PageCaller::watch_folder(std::string path) {
  if (watcher_) watcher_->watch(std::move(path));
}

void PageCaller::folder_changed(const std::string& path) {
  page_->evaluate(event_script(names(), json_string(kFolderChangedEvent),
                               json_string(page_->label()), folder_changed_payload(path)));
}

}  // namespace tarnwick
