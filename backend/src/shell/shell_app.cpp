/*
 * Turns backend events and command answers into scripts queued in window pages. An event goes to
 * every window in turn, while an answer goes only to the page its ShellWindow holds.
 */
#include "shell/shell_app.hpp"

#include "main/json.hpp"
#include "shell/answer_script.hpp"
#include "shell/event_name.hpp"
#include "shell/event_scripts.hpp"

namespace tarnwick {

ShellApp::ShellApp(BridgeNames names, std::vector<std::shared_ptr<PageWindow>> windows)
    : names_(std::move(names)), windows_(std::move(windows)) {}

std::optional<std::string> ShellApp::emit_all(std::string_view name,
                                              std::string_view payload_json) {
  if (!is_valid_event_name(name)) {
    return "cannot emit event `" + std::string(name) +
           "`: " + std::string(kInvalidEventNameMessage);
  }
  // Written once for all windows; each window gets a copy of the same text.
  const std::string script =
      event_script(names_, json_string(std::string(name)), "null", payload_json);
  // Stops at the first window that refuses the script; windows before it in the list have already
  // queued the event, and those after it get nothing.
  for (const auto& window : windows_) {
    if (!window->evaluate(script)) {
      return "cannot emit event `" + std::string(name) + "`: window `" + window->label() +
             "` is closed";
    }
  }
  return std::nullopt;
}

void ShellWindow::answer(std::uint32_t callback_id, std::string json_value) {
  // The result is dropped, so an answer for a closed window goes unreported.
  page_->evaluate(answer_script(callback_id, json_value));
}

}  // namespace tarnwick
