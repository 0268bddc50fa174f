// The message a page posts: parsing, its kinds, and the rules for event names and plugin
// names, with their texts.
#include "bridge/message.hpp"

#include <locale.h>
#include <rapidjson/error/en.h>
#include <wctype.h>

#include "util/utf8.hpp"

namespace tarnwick {

namespace {

Result<IpcMessage> shape_error(std::string text) {
  return Result<IpcMessage>::failure("invalid message: " + std::move(text));
}

// The C library's Unicode character classes, independent of the user's locale settings.
locale_t unicode_classes() {
  static const locale_t classes = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return classes;
}

bool is_letter_or_digit(char32_t code_point) {
  if (code_point < 0x80) {
    return (code_point >= 'a' && code_point <= 'z') || (code_point >= 'A' && code_point <= 'Z') ||
           (code_point >= '0' && code_point <= '9');
  }
  const locale_t classes = unicode_classes();
  return classes != static_cast<locale_t>(0) &&
         iswalnum_l(static_cast<wint_t>(code_point), classes) != 0;
}

}  // namespace

Result<IpcMessage> parse_ipc_message(std::string_view text, MessageWork* work) {
  MessageWork done;
  if (work == nullptr) work = &done;
  if (text.size() > kMaxMessageBytes) {
    return shape_error("longer than " + std::to_string(kMaxMessageBytes) + " bytes");
  }
  IpcMessage message;
  rapidjson::Document& document = message.args;
  // The iterative parser keeps its nesting on the heap: a page can post JSON nested as deep as
  // its length allows, and recursion would run out of stack.
  work->bytes += text.size();
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (document.HasParseError()) {
    return shape_error(std::string(rapidjson::GetParseError_En(document.GetParseError())) +
                       " (at byte " + std::to_string(document.GetErrorOffset()) + ")");
  }
  // The parser takes a NUL byte for the end of the text, so "{...}\0 more" would pass as
  // "{...}". No NUL byte may stand anywhere in JSON text, and anywhere but after the value the
  // parser has refused it already.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    return shape_error(
        std::string(rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular)) +
        " (at byte " + std::to_string(nul) + ")");
  }
  if (!document.IsObject()) return shape_error("not a JSON object");

  // One pass over the members: the first of each reserved member is kept aside, every other
  // member moves, in order, into the arguments. Erasing members one by one instead would move
  // all those after each, which is quadratic in a message that repeats a member.
  const rapidjson::Value* reserved[4] = {nullptr, nullptr, nullptr, nullptr};
  constexpr std::string_view kReserved[4] = {"cmd", "callback", "error", kModuleKey};
  auto& allocator = document.GetAllocator();
  rapidjson::Value args(rapidjson::kObjectType);
  for (auto& member : document.GetObject()) {
    ++work->member_steps;
    const std::string_view name(member.name.GetString(), member.name.GetStringLength());
    bool is_reserved = false;
    for (std::size_t i = 0; i < 4 && !is_reserved; ++i) {
      if (name != kReserved[i]) continue;
      is_reserved = true;
      if (reserved[i] == nullptr) reserved[i] = &member.value;
    }
    if (!is_reserved) args.AddMember(std::move(member.name), std::move(member.value), allocator);
  }

  const rapidjson::Value* cmd = reserved[0];
  if (cmd == nullptr || !cmd->IsString()) return shape_error("member `cmd` must be a string");
  message.cmd.assign(cmd->GetString(), cmd->GetStringLength());
  const rapidjson::Value* callback = reserved[1];
  if (callback == nullptr || !callback->IsUint()) {
    return shape_error("member `callback` must be an unsigned 32-bit integer");
  }
  const rapidjson::Value* error = reserved[2];
  if (error == nullptr || !error->IsUint()) {
    return shape_error("member `error` must be an unsigned 32-bit integer");
  }
  message.callback = callback->GetUint();
  message.error = error->GetUint();
  if (const rapidjson::Value* module = reserved[3]) {
    if (!module->IsString()) return shape_error("member `__module` must be a string");
    message.module.emplace(module->GetString(), module->GetStringLength());
  }
  // What remains are the arguments, members in the order the page wrote them.
  static_cast<rapidjson::Value&>(document).Swap(args);
  return Result<IpcMessage>::success(std::move(message));
}

MessageKind classify_message(const IpcMessage& message) {
  if (message.cmd == kPageLoadedCommand) return MessageKind::page_loaded;
  if (message.cmd == kPieceTakenCommand) return MessageKind::piece_taken;
  if (message.module) return MessageKind::service;
  if (message.cmd.starts_with("plugin:")) return MessageKind::plugin;
  return MessageKind::command;
}

std::string plugin_name(std::string_view cmd) {
  constexpr std::string_view kPrefix = "plugin:";
  std::string name;
  for (std::size_t i = 0; i < cmd.size();) {
    if (cmd.substr(i, kPrefix.size()) == kPrefix) {
      i += kPrefix.size();
    } else {
      name += cmd[i++];
    }
  }
  return name.substr(0, name.find('|'));
}

bool is_valid_event_name(std::string_view name) {
  std::size_t index = 0;
  while (index < name.size()) {
    const auto code_point = next_code_point(name, index);
    if (!code_point) return false;
    const char32_t c = *code_point;
    if (c != '-' && c != '/' && c != ':' && c != '_' && !is_letter_or_digit(c)) return false;
  }
  return true;
}

}  // namespace tarnwick
