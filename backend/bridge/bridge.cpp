// The bridge: each message a page posts, parsed, its origin checked, and taken as a notice,
// served by the Event service, refused, or handed to the command handler.
#include "bridge/bridge.hpp"

#include "bridge/page_origin.hpp"
#include "bridge/page_scripts.hpp"
#include "core/errors.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

// Turns a refusal text into the reply's error value. The text is quoted as JSON first, so one
// holding quotes or line breaks still reaches the page as a single string. The reply is taken by
// value and moved from, so each caller gives it up and returns.
void reject(CommandReply reply, const std::string& text) {
  std::move(reply).reject(json_string(text));
}

std::string invalid_event_message(std::string_view detail) {
  return "invalid Event message: " + std::string(detail);
}

}  // namespace

// The identifier generator is seeded once here and then shared by all pages this bridge serves.
// `tasks` is kept as a reference and must outlive the bridge.
Bridge::Bridge(CommandHandler handler, TaskSpawner& tasks)
    : handler_(std::move(handler)), tasks_(tasks), event_ids_(std::random_device{}()) {}

void Bridge::receive(const std::shared_ptr<PageCaller>& caller, std::string_view page_address,
                     std::string_view text) {
  // Parsing comes first because a text that fails to parse yields no `callback` and `error`
  // numbers to answer through; its error can only go to the page's console.
  auto parsed = parse_ipc_message(text);
  if (!parsed.ok()) {
    caller->page().evaluate(console_error_script(json_string(parsed.error())));
    return;
  }
  IpcMessage message = std::move(parsed).value();
  // Built before the origin check so that a refused address still gets an answer through its own
  // callback numbers.
  CommandReply reply(caller, message.callback, message.error);

  // Standing ahead of the switch, this check keeps a message from any other address away from the
  // notices, the Event service and the command handler alike.
  if (!is_page_origin(page_address)) {
    reject(std::move(reply), "no access scope is defined for window `" + caller->page().label() +
                                 "` and address `" + std::string(page_address) + "`");
    return;
  }
  switch (classify_message(message)) {
    case MessageKind::page_loaded:
      return;
    case MessageKind::piece_taken:
      take_piece(caller, message.args);
      return;
    case MessageKind::service:
      serve_service(caller, message, std::move(reply));
      return;
    case MessageKind::plugin:
      reject(std::move(reply), "plugin " + plugin_name(message.cmd) + " not found");
      return;
    case MessageKind::command:
      // `cmd` and `args` are moved out of `message`, which must not be read after this call.
      handler_(
          CommandCall{std::move(message.cmd), std::move(message.args), caller, std::move(reply)},
          tasks_);
      return;
  }
}

void Bridge::take_piece(const std::shared_ptr<PageCaller>& caller, const rapidjson::Value& args) {
  // Only the start-up script sends this notice; anything but two counts is not one.
  const rapidjson::Value* stream = find_member(args, "stream");
  const rapidjson::Value* piece = find_member(args, "piece");
  // A missing member, a negative number, a fraction or a string drops the notice silently, since
  // notices are never answered.
  if (stream == nullptr || piece == nullptr || !stream->IsUint64() || !piece->IsUint64()) return;
  caller->broadcaster().piece_taken(stream->GetUint64(), piece->GetUint64());
}

void Bridge::receive_unreadable(const std::shared_ptr<PageCaller>& caller) {
  caller->page().evaluate(console_error_script(json_string(kUnreadableMessage)));
}

// Relies on `classify_message` having found a module selector: `message.module` is dereferenced
// below without a check.
void Bridge::serve_service(const std::shared_ptr<PageCaller>& caller, const IpcMessage& message,
                           CommandReply reply) {
  if (message.cmd != kServiceCommand) {
    return reject(std::move(reply), unknown_command_text(message.cmd));
  }
  if (*message.module != "Event") {
    return reject(std::move(reply), "unknown shell module `" + *message.module + "`");
  }
  const rapidjson::Value& args = message.args;
  const rapidjson::Value* request = find_member(args, "message");
  // `parse_ipc_message` has already taken `cmd`, `callback`, `error` and `__module` out of the
  // arguments, so exactly one member may remain. A `message` given twice counts as two and is
  // refused.
  if (args.MemberCount() != 1 || request == nullptr || !request->IsObject()) {
    return reject(std::move(reply),
                  invalid_event_message("expected the members `__module` and `message` only"));
  }
  // A missing or non-string `cmd` equals neither word and falls through to the refusal at the end.
  const auto operation = string_member(*request, "cmd");
  if (operation == "listen") return listen(caller, *request, std::move(reply));
  if (operation == "unlisten") return unlisten(caller, *request, std::move(reply));
  reject(std::move(reply), invalid_event_message("`cmd` must be \"listen\" or \"unlisten\""));
}

void Bridge::listen(const std::shared_ptr<PageCaller>& caller, const rapidjson::Value& request,
                    CommandReply reply) {
  const auto event = string_member(request, "event");
  if (!event) return reject(std::move(reply), invalid_event_message("`event` must be a string"));
  const rapidjson::Value* label_member = find_member(request, "windowLabel");
  // The member must be present even when there is no label: an explicit null passes, leaving it
  // out does not.
  if (label_member == nullptr || !(label_member->IsNull() || label_member->IsString())) {
    return reject(std::move(reply),
                  invalid_event_message("`windowLabel` must be a string or null"));
  }
  const auto label = string_member(request, "windowLabel");
  const auto handler = uint32_member(request, "handler");
  if (!handler) {
    return reject(std::move(reply),
                  invalid_event_message("`handler` must be an unsigned 32-bit integer"));
  }
  // Both names become part of script text, so they are checked before any script is built; an
  // absent label has nothing to check.
  if (!is_valid_event_name(*event) || (label && !is_valid_event_name(*label))) {
    return reject(std::move(reply), std::string(kInvalidEventNameMessage));
  }

  // Drawn only once every check has passed, so a refused request uses up no identifier.
  const std::uint32_t event_id = event_ids_();
  // The page holds the listener before the answer carrying its identifier arrives.
  caller->page().evaluate(
      listen_script(caller->names(), ListenerSpec{*event, label, event_id, *handler}));
  std::move(reply).resolve(std::to_string(event_id));
}

void Bridge::unlisten(const std::shared_ptr<PageCaller>& caller, const rapidjson::Value& request,
                      CommandReply reply) {
  const auto event = string_member(request, "event");
  if (!event) return reject(std::move(reply), invalid_event_message("`event` must be a string"));
  const auto event_id = uint32_member(request, "eventId");
  if (!event_id) {
    return reject(std::move(reply),
                  invalid_event_message("`eventId` must be an unsigned 32-bit integer"));
  }
  // The name goes into a script, so it must pass the same rule as in "listen".
  if (!is_valid_event_name(*event)) {
    return reject(std::move(reply), std::string(kInvalidEventNameMessage));
  }
  // The bridge keeps no list of listeners. The page's script does the removal, and the answer is
  // null whether or not the identifier was ever handed out.
  caller->page().evaluate(unlisten_script(caller->names(), *event, *event_id));
  std::move(reply).resolve("null");
}

}  // namespace tarnwick
