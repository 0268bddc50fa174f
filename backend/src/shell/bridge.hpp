#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string_view>

#include "main/command_call.hpp"
#include "shell/ipc_message.hpp"
#include "shell/listener_registry.hpp"
#include "shell/shell_app.hpp"

namespace tarnwick {

/// The application's one command handler, called on the window's thread for every command.
using CommandHandler = std::function<void(CommandCall call, TaskSpawner& tasks)>;

/// Receives the messages that pages post and answers, serves or dispatches each of them.
class Bridge {
 public:
  Bridge(CommandHandler handler, TaskSpawner& tasks);

  /// Handles one text posted by the page of `window`, whose address is `page_address`; called
  /// on the window's thread in posting order.
  void receive(const std::shared_ptr<ShellWindow>& window, std::string_view page_address,
               std::string_view text);

  /// Handles a posted text that could not be read whole: like a malformed message, it only
  /// writes `kUnreadableMessage` to the page's console and is never answered.
  void receive_unreadable(const std::shared_ptr<ShellWindow>& window);

  /// Forgets the listeners of a window whose page was replaced by a new load.
  void page_replaced(std::string_view window_label) { listeners_.clear(window_label); }

  /// The backend's record of page listeners.
  const ListenerRegistry& listeners() const { return listeners_; }

 private:
  void serve_shell_module(const std::shared_ptr<ShellWindow>& window, const IpcMessage& message,
                          CommandReply reply);
  void listen(const std::shared_ptr<ShellWindow>& window, const rapidjson::Value& request,
              CommandReply reply);
  void unlisten(const std::shared_ptr<ShellWindow>& window, const rapidjson::Value& request,
                CommandReply reply);

  CommandHandler handler_;
  TaskSpawner& tasks_;
  ListenerRegistry listeners_;
  std::mt19937 event_ids_;
};

}  // namespace tarnwick
