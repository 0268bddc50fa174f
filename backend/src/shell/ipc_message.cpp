#include "shell/ipc_message.hpp"

#include <rapidjson/error/en.h>

namespace tarnwick {

namespace {

Result<IpcMessage> shape_error(std::string text) {
  return Result<IpcMessage>::failure("invalid message: " + std::move(text));
}

}  // namespace

Result<IpcMessage> parse_ipc_message(std::string_view text) {
  IpcMessage message;
  rapidjson::Document& document = message.args;
  // The iterative parser keeps its nesting on the heap: a page can post JSON nested as deep as
  // its length allows, and recursion would run out of stack.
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

  const auto cmd = document.FindMember("cmd");
  if (cmd == document.MemberEnd() || !cmd->value.IsString()) {
    return shape_error("member `cmd` must be a string");
  }
  message.cmd.assign(cmd->value.GetString(), cmd->value.GetStringLength());
  const auto read_identifier = [&document](const char* key) -> std::optional<std::uint32_t> {
    const auto member = document.FindMember(key);
    if (member == document.MemberEnd() || !member->value.IsUint()) return std::nullopt;
    return member->value.GetUint();
  };
  const auto callback = read_identifier("callback");
  if (!callback) return shape_error("member `callback` must be an unsigned 32-bit integer");
  const auto error = read_identifier("error");
  if (!error) return shape_error("member `error` must be an unsigned 32-bit integer");
  message.callback = *callback;
  message.error = *error;
  const auto module = document.FindMember(
      rapidjson::StringRef(kModuleKey.data(), static_cast<rapidjson::SizeType>(kModuleKey.size())));
  if (module != document.MemberEnd()) {
    if (!module->value.IsString()) return shape_error("member `__module` must be a string");
    message.module.emplace(module->value.GetString(), module->value.GetStringLength());
  }

  // What remains are the arguments, members in the order the page wrote them.
  for (const char* key : {"cmd", "callback", "error", "__module"}) {
    while (document.EraseMember(key)) {
    }
  }
  return Result<IpcMessage>::success(std::move(message));
}

MessageKind classify_message(const IpcMessage& message) {
  if (message.cmd == kPageLoadedCommand) return MessageKind::page_loaded;
  if (message.module) return MessageKind::shell_service;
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

}  // namespace tarnwick
