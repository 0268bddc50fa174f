/*
 * Turns each text a page posts into a console error, a rejection, a listener change or a call to
 * the command handler. A text is parsed first, then gets a reply built from its two callback
 * identifiers, then has its page address checked, and only then is dispatched by kind. The reply
 * is moved along this path, so at most one branch holds it. Listener requests change both the
 * page's own table, through an evaluated script, and the backend's registry, under the same event
 * identifier.
 */
#include "shell/bridge.hpp"

#include "main/json.hpp"
#include "shell/event_name.hpp"
#include "shell/event_scripts.hpp"
#include "shell/page_origin.hpp"

namespace tarnwick {

namespace {

void reject(CommandReply reply, const std::string& text) {
  std::move(reply).reject(json_string(text));
}

std::string invalid_event_message(std::string_view detail) {
  return "invalid Event message: " + std::string(detail);
}

// The result is a view into the JSON value, so it must not outlive the message. A missing member
// and one of another type both give nothing.
std::optional<std::string_view> string_member(const rapidjson::Value& object, const char* key) {
  const auto member = object.FindMember(key);
  if (member == object.MemberEnd() || !member->value.IsString()) return std::nullopt;
  return std::string_view(member->value.GetString(), member->value.GetStringLength());
}

// Accepts whole numbers from 0 to 4294967295; -1, 1.5 and 4294967296 give nothing, just like a
// missing member.
std::optional<std::uint32_t> identifier_member(const rapidjson::Value& object, const char* key) {
  const auto member = object.FindMember(key);
  if (member == object.MemberEnd() || !member->value.IsUint()) return std::nullopt;
  return member->value.GetUint();
}

}  // namespace

// The spawner is held by reference and must outlive the bridge. The generator is seeded once here,
// and each "listen" draws its next 32-bit value.
Bridge::Bridge(CommandHandler handler, TaskSpawner& tasks)
    : handler_(std::move(handler)), tasks_(tasks), event_ids_(std::random_device{}()) {}

void Bridge::receive(const std::shared_ptr<ShellWindow>& window, std::string_view page_address,
                     std::string_view text) {
  auto parsed = parse_ipc_message(text);
  if (!parsed.ok()) {
    // Without a parsed message there are no callback identifiers to answer through, so the error
    // can only go to the console. The JSON encoding quotes it as a string literal for the script.
    window->page().evaluate("console.error(" + json_string(parsed.error()) + ")");
    return;
  }
  IpcMessage message = std::move(parsed).value();
  // Built before the address check so that a refused page still gets its rejection.
  CommandReply reply(window, message.callback, message.error);

  // Must stay ahead of the dispatch: it keeps a page at a foreign address from reaching the
  // listeners or the handler.
  if (!is_page_origin(page_address)) {
    reject(std::move(reply), "no access scope is defined for window `" + window->label() +
                                 "` and address `" + std::string(page_address) + "`");
    return;
  }
  switch (classify_message(message)) {
    case MessageKind::page_loaded:
      // This notice is neither resolved nor rejected here.
      return;
    case MessageKind::shell_service:
      serve_shell_module(window, message, std::move(reply));
      return;
    case MessageKind::plugin:
      reject(std::move(reply), "plugin " + plugin_name(message.cmd) + " not found");
      return;
    case MessageKind::command:
      // The command name and arguments are moved out, so `message` must not be read after this
      // call.
      handler_(
          CommandCall{std::move(message.cmd), std::move(message.args), window, std::move(reply)},
          tasks_);
      return;
  }
}

void Bridge::receive_unreadable(const std::shared_ptr<ShellWindow>& window) {
  window->page().evaluate("console.error(" + json_string(std::string(kUnreadableMessage)) + ")");
}

// Requires `message.module` to be set and `message.args` to be a JSON object.
void Bridge::serve_shell_module(const std::shared_ptr<ShellWindow>& window,
                                const IpcMessage& message, CommandReply reply) {
  if (message.cmd != kServiceCommand) {
    return reject(std::move(reply), "command " + message.cmd + " not found");
  }
  if (*message.module != "Event") {
    return reject(std::move(reply), "unknown shell module `" + *message.module + "`");
  }
  const rapidjson::Value& args = message.args;
  const auto request = args.FindMember("message");
  if (args.MemberCount() != 1 || request == args.MemberEnd() || !request->value.IsObject()) {
    return reject(std::move(reply),
                  invalid_event_message("expected the members `__module` and `message` only"));
  }
  const auto operation = string_member(request->value, "cmd");
  // A missing or non-string `cmd` is an empty optional, which equals neither name and so falls
  // through to the rejection below.
  if (operation == "listen") return listen(window, request->value, std::move(reply));
  if (operation == "unlisten") return unlisten(window, request->value, std::move(reply));
  reject(std::move(reply), invalid_event_message("`cmd` must be \"listen\" or \"unlisten\""));
}

void Bridge::listen(const std::shared_ptr<ShellWindow>& window, const rapidjson::Value& request,
                    CommandReply reply) {
  const auto event = string_member(request, "event");
  if (!event) return reject(std::move(reply), invalid_event_message("`event` must be a string"));
  std::optional<std::string_view> label;
  const auto label_member = request.FindMember("windowLabel");
  // The member must be present even when there is no label: null means events from any source,
  // while leaving it out is an error.
  if (label_member == request.MemberEnd() ||
      !(label_member->value.IsNull() || label_member->value.IsString())) {
    return reject(std::move(reply),
                  invalid_event_message("`windowLabel` must be a string or null"));
  }
  if (label_member->value.IsString()) label = string_member(request, "windowLabel");
  const auto handler = identifier_member(request, "handler");
  if (!handler) {
    return reject(std::move(reply),
                  invalid_event_message("`handler` must be an unsigned 32-bit integer"));
  }
  // Both texts are placed between single quotes in the script, so this test must come before it is
  // built. A name such as a'b would end the literal early.
  if (!is_valid_event_name(*event) || (label && !is_valid_event_name(*label))) {
    return reject(std::move(reply), std::string(kInvalidEventNameMessage));
  }

  const std::uint32_t event_id = event_ids_();
  // The page holds the listener before the answer carrying its identifier arrives.
  window->page().evaluate(
      listen_script(window->shell_app().names(), ListenerSpec{*event, label, event_id, *handler}));
  // The event and label are views into the request, so the record takes its own copies.
  listeners_.add(
      window->label(),
      ListenerRecord{std::string(*event), label ? std::optional<std::string>(*label) : std::nullopt,
                     event_id});
  std::move(reply).resolve(std::to_string(event_id));
}

void Bridge::unlisten(const std::shared_ptr<ShellWindow>& window, const rapidjson::Value& request,
                      CommandReply reply) {
  const auto event = string_member(request, "event");
  if (!event) return reject(std::move(reply), invalid_event_message("`event` must be a string"));
  const auto event_id = identifier_member(request, "eventId");
  if (!event_id) {
    return reject(std::move(reply),
                  invalid_event_message("`eventId` must be an unsigned 32-bit integer"));
  }
  // The name goes into a script, so it must pass the same rule as in "listen".
  if (!is_valid_event_name(*event)) {
    return reject(std::move(reply), std::string(kInvalidEventNameMessage));
  }
  window->page().evaluate(unlisten_script(window->shell_app().names(), *event, *event_id));
  listeners_.remove(window->label(), *event, *event_id);
  // The answer is null even when the page's table has no such listener, because the script skips
  // an identifier it cannot find.
  std::move(reply).resolve("null");
}

}  // namespace tarnwick
