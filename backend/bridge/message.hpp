// The message a page posts: parsing, its kinds, the reserved command names, and the rules for
// event names and plugin names.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tarnwick {

/// The command the page-load notice from the start-up script carries.
inline constexpr std::string_view kPageLoadedCommand = "__initialized";
/// The command of the notice that the page's dispatcher has handed piece `piece` of stream
/// `stream` to the listeners; never answered.
inline constexpr std::string_view kPieceTakenCommand = "__received";
/// The bridge's own service command; its calls carry a module selector.
inline constexpr std::string_view kServiceCommand = "__service";
/// The key of the module selector in a service call.
inline constexpr std::string_view kModuleKey = "__module";

/// The console error for a posted text that did not reach the backend whole: one holding a
/// lone surrogate, which UTF-8 cannot carry.
inline constexpr std::string_view kUnreadableMessage =
    "invalid message: the text holds a lone surrogate";

/// The longest text a page may post as one message, in bytes; a longer one is refused unread.
inline constexpr std::size_t kMaxMessageBytes = 4 * 1024 * 1024;

/// One call message from the page, as the backend sees it.
struct IpcMessage {
  std::string cmd;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::optional<std::string> module;  // present only in service calls
  rapidjson::Document args;           // every other member, unchanged
};

/// What reading one message took, counted in steps that each take a bounded time: the bytes
/// the JSON parser was handed, and each member of the message's object looked at or moved.
struct MessageWork {
  std::size_t bytes = 0;
  std::size_t member_steps = 0;
};

/// Parses a posted text, in time linear in its length; the error text (shown on the page
/// console) for text longer than kMaxMessageBytes ("invalid message: longer than N bytes"), or
/// that is not a JSON object with a string `cmd` and unsigned 32-bit `callback` and `error`.
/// Of a member given more than once, the first counts; all of them leave the arguments.
/// `work`, when given, is added the work done.
Result<IpcMessage> parse_ipc_message(std::string_view text, MessageWork* work = nullptr);

/// What the bridge does with a parsed message.
enum class MessageKind { page_loaded, piece_taken, service, plugin, command };

/// Sorts a message: the page-load notice, the notice of a piece taken, a service call (it has a
/// module selector), a plugin call ("plugin:…") or a command for the dispatcher, checked in
/// this order.
MessageKind classify_message(const IpcMessage& message);

/// The plugin name in a "plugin:" command: every "plugin:" removed, then the text before the
/// first "|".
std::string plugin_name(std::string_view cmd);

/// Whether an event name or window label holds only letters and digits (in the Unicode sense),
/// "-", "/", ":" and "_"; the empty name passes. Only such names are written into scripts.
bool is_valid_event_name(std::string_view name);

/// Why a name or label is refused: the characters that are allowed.
inline constexpr std::string_view kInvalidEventNameMessage =
    "event names and window labels may only hold letters, digits, \"-\", \"/\", \":\" and \"_\"";

}  // namespace tarnwick
