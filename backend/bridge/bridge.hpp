// The bridge: each message a page posts, parsed, its origin checked, and taken as a notice,
// served by the Event service, refused, or handed to the command handler.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string_view>

#include "bridge/message.hpp"
#include "bridge/pages.hpp"
#include "core/command_call.hpp"

namespace tarnwick {

/// The program's one command handler, called on the window's thread for every command.
using CommandHandler = std::function<void(CommandCall call, TaskSpawner& tasks)>;

/// Receives the messages that pages post and answers, serves or dispatches each of them.
class Bridge {
 public:
  Bridge(CommandHandler handler, TaskSpawner& tasks);

  /// Handles one text posted by the page of `caller`, whose address is `page_address`; called
  /// on the window's thread in posting order.
  void receive(const std::shared_ptr<PageCaller>& caller, std::string_view page_address,
               std::string_view text);

  /// Handles a posted text that could not be read whole: like a malformed message, it only
  /// writes `kUnreadableMessage` to the page's console and is never answered.
  void receive_unreadable(const std::shared_ptr<PageCaller>& caller);

 private:
  void take_piece(const std::shared_ptr<PageCaller>& caller, const rapidjson::Value& args);
  void serve_service(const std::shared_ptr<PageCaller>& caller, const IpcMessage& message,
                     CommandReply reply);
  void listen(const std::shared_ptr<PageCaller>& caller, const rapidjson::Value& request,
              CommandReply reply);
  void unlisten(const std::shared_ptr<PageCaller>& caller, const rapidjson::Value& request,
                CommandReply reply);

  CommandHandler handler_;
  TaskSpawner& tasks_;
  std::mt19937 event_ids_;
};

}  // namespace tarnwick
