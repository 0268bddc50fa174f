// The applications a file is offered to, the refusal of any other, and the page's commands
// that open a file with one of them or a folder in the terminal.
#include "bridge/applications.hpp"

#include "core/command_arguments.hpp"
#include "core/content_types.hpp"
#include "core/errors.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

// Uses up the call's reply, so a caller must return right after it. The text is quoted because the
// page receives JSON.
void reject(CommandCall& call, const std::string& text) {
  std::move(call.reply).reject(json_string(text));
}

// The argument "path": an absolute path without NUL.
Result<std::string> read_path(CommandCall& call) {
  return read_absolute_path(call.args, call.name, "path");
}

// The type a file's row shows: the one its name suggests.
std::string type_of(const std::string& path) {
  // For "/a/b.txt" the slash is at 2, so the name starts at 3: "b.txt". Without any slash npos + 1
  // wraps to 0 and the whole text is the name.
  return guess_mime_type(std::string_view(path).substr(path.rfind('/') + 1));
}

std::string offered_json(const std::vector<OfferedApplication>& offered) {
  std::string json = "[";
  for (const OfferedApplication& application : offered) {
    // More than the opening "[" means an entry has already been written, so a comma is due. An
    // empty list gives "[]".
    if (json.size() > 1) json += ',';
    json += "{\"id\":" + json_string(application.id) +
            ",\"name\":" + json_string(application.name) +
            ",\"default\":" + (application.is_default ? "true" : "false") + "}";
  }
  return json + "]";
}

// Answers with the same offered_applications result that open_with checks an id against, so what
// the page is shown and what it may start follow one rule.
void list(CommandCall& call, DesktopApplications& desktop) {
  auto path = read_path(call);
  if (!path.ok()) return reject(call, path.error());
  std::move(call.reply)
      .resolve(offered_json(offered_applications(desktop.registered_for(type_of(path.value())))));
}

// Checks both arguments before asking the desktop anything, and each failure answers the call and
// leaves. The reply is resolved only after the launch reported no error.
void open_with(CommandCall& call, DesktopApplications& desktop) {
  auto path = read_path(call);
  if (!path.ok()) return reject(call, path.error());
  auto id = read_string_argument(call.args, call.name, "application");
  if (!id.ok()) return reject(call, id.error());
  const std::string mime = type_of(path.value());
  // The id comes from the page, so it is looked up in a freshly built list rather than trusted to
  // match an earlier answer. An application registered only for another type is refused here and
  // never reaches launch.
  if (!find_offered(offered_applications(desktop.registered_for(mime)), id.value())) {
    return reject(call, argument_error_text(call.name, "application",
                                            not_an_application_text(id.value(), mime)));
  }
  if (auto failure = desktop.launch(id.value(), path.value())) return reject(call, *failure);
  std::move(call.reply).resolve("null");
}

// Takes the call by value, unlike its neighbours, because the answer is given after this function
// has returned.
void choose(CommandCall call, DesktopApplications& desktop) {
  auto path = read_path(call);
  if (!path.ok()) return reject(call, path.error());
  // std::function requires a copyable callable, so the reply sits behind a shared pointer: all
  // copies of the callback refer to the same one reply, which can be used up once.
  auto reply = std::make_shared<CommandReply>(std::move(call.reply));
  desktop.choose(path.value(), type_of(path.value()), [reply](ChooserOutcome outcome) {
    // An error decides the answer whatever `launched` says. Closing the chooser without a choice
    // is no error and resolves with launched false.
    if (outcome.error) return std::move(*reply).reject(json_string(*outcome.error));
    std::move(*reply).resolve(std::string("{\"launched\":") +
                              (outcome.launched ? "true" : "false") + "}");
  });
}

void open_terminal(CommandCall& call, DesktopApplications& desktop) {
  auto path = read_path(call);
  if (!path.ok()) return reject(call, path.error());
  if (auto failure = desktop.open_terminal(path.value())) return reject(call, *failure);
  std::move(call.reply).resolve("null");
}

}  // namespace

std::vector<OfferedApplication> offered_applications(const RegisteredApplications& registered) {
  std::vector<OfferedApplication> offered;
  // Searches the list built so far, so it sees the default as well as earlier entries. With
  // default b and registered a, b, a the result is b, a.
  const auto listed = [&](std::string_view id) {
    for (const OfferedApplication& application : offered) {
      if (application.id == id) return true;
    }
    return false;
  };
  // A default without an id is dropped, and then no entry is marked as default.
  if (registered.default_application && !registered.default_application->id.empty()) {
    offered.push_back(
        {registered.default_application->id, registered.default_application->name, true});
  }
  for (const ApplicationInfo& application : registered.all) {
    if (application.id.empty() || listed(application.id)) continue;
    offered.push_back({application.id, application.name, false});
  }
  return offered;
}

std::optional<OfferedApplication> find_offered(const std::vector<OfferedApplication>& offered,
                                               std::string_view id) {
  for (const OfferedApplication& application : offered) {
    if (application.id == id) return application;
  }
  return std::nullopt;
}

// These names must match the ones tested in with_application_commands; a command added in one
// place has to be added in the other.
bool is_application_command(std::string_view name) {
  return name == "list_applications" || name == "open_with" || name == "choose_application" ||
         name == "open_terminal";
}

CommandHandler with_application_commands(CommandHandler inner,
                                         std::shared_ptr<DesktopApplications> desktop) {
  // The returned handler owns the inner handler and a share of the desktop, so both live as long
  // as it does.
  return [inner = std::move(inner), desktop = std::move(desktop)](CommandCall call,
                                                                  TaskSpawner& tasks) {
    // The four commands are answered here and never reach `inner`; every other call is moved on to
    // it untouched.
    if (call.name == "list_applications") return list(call, *desktop);
    if (call.name == "open_with") return open_with(call, *desktop);
    if (call.name == "choose_application") return choose(std::move(call), *desktop);
    if (call.name == "open_terminal") return open_terminal(call, *desktop);
    inner(std::move(call), tasks);
  };
}

}  // namespace tarnwick
