#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// The application as commands see it; the window shell supplies the real one.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  /// Queues event `name` with the JSON text `payload_json` for every open window, from any
  /// thread, without waiting for the pages; returns the error text when a window cannot take it.
  virtual std::optional<std::string> emit_all(std::string_view name,
                                              std::string_view payload_json) = 0;
};

/// The window that sent a call; the window shell supplies the real one.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  /// The window's unique label ("main").
  virtual const std::string& label() const = 0;
  /// Queues, from any thread, the page-side call of callback `callback_id` with `json_value`.
  virtual void answer(std::uint32_t callback_id, std::string json_value) = 0;
  /// The application the window belongs to.
  virtual std::shared_ptr<AppHandle> app() = 0;
};

/// Runs detached tasks off the window's thread; the window shell supplies the real one.
class TaskSpawner {
 public:
  virtual ~TaskSpawner() = default;
  /// Starts `task` on a worker and returns at once; the task runs to its end.
  virtual void spawn(std::function<void()> task) = 0;
};

/// The answering side of one call; each answer consumes it, so a call is answered once.
class CommandReply {
 public:
  CommandReply(std::shared_ptr<WindowHandle> window, std::uint32_t callback, std::uint32_t error)
      : window_(std::move(window)), callback_(callback), error_(error) {}
  CommandReply(CommandReply&&) = default;
  CommandReply& operator=(CommandReply&&) = default;
  CommandReply(const CommandReply&) = delete;
  CommandReply& operator=(const CommandReply&) = delete;

  /// Completes the page's call with the JSON text `json_value`.
  void resolve(std::string json_value) && { answer(callback_, std::move(json_value)); }
  /// Fails the page's call with the JSON text `json_value`.
  void reject(std::string json_value) && { answer(error_, std::move(json_value)); }

 private:
  void answer(std::uint32_t id, std::string json_value) {
    if (auto window = std::move(window_)) window->answer(id, std::move(json_value));
  }

  std::shared_ptr<WindowHandle> window_;
  std::uint32_t callback_;
  std::uint32_t error_;
};

/// One command message as the bridge hands it to the dispatcher.
struct CommandCall {
  std::string name;
  rapidjson::Document args;  // the call's arguments: an object of members by key
  std::shared_ptr<WindowHandle> window;
  CommandReply reply;
};

}  // namespace tarnwick
