// Opening a file with another application and a folder in a terminal: the window-neutral
// desktop a window layer implements, the pure rules of what is offered and accepted, and the
// page's commands for them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.hpp"

namespace tarnwick {

/// One application the desktop has registered: its desktop-file id and its name for people.
struct ApplicationInfo {
  std::string id;
  std::string name;
};

/// The applications registered for one content type, as the desktop lists them, and its
/// default one (nothing: none), which the desktop may name without listing it among the others
/// (a user's choice in mimeapps.list of an application whose folder has no MIME cache).
struct RegisteredApplications {
  std::vector<ApplicationInfo> all;
  std::optional<ApplicationInfo> default_application;
};

/// One application the "Open With" menu offers.
struct OfferedApplication {
  std::string id;
  std::string name;
  bool is_default = false;
};

/// The applications to offer: the default first and marked, then the others in the desktop's
/// order, each id once; entries without an id are left out.
std::vector<OfferedApplication> offered_applications(const RegisteredApplications& registered);

/// The offered application of id `id`, or nothing when the desktop lists no such application
/// for the type (a launch of it is refused).
std::optional<OfferedApplication> find_offered(const std::vector<OfferedApplication>& offered,
                                               std::string_view id);

/// How a choice in the desktop's application chooser ended.
struct ChooserOutcome {
  bool launched = false;             // an application was chosen and started
  std::optional<std::string> error;  // the desktop's text when starting it failed
};

/// The desktop's applications and terminal as the commands use them; a window layer supplies
/// the real one, used on the window's thread only.
class DesktopApplications {
 public:
  virtual ~DesktopApplications() = default;
  /// The applications registered for the content type `mime`.
  virtual RegisteredApplications registered_for(const std::string& mime) = 0;
  /// Starts application `id` with the file `path`; the desktop's text when that failed.
  virtual std::optional<std::string> launch(const std::string& id, const std::string& path) = 0;
  /// Shows the desktop's application chooser for the file `path` of type `mime` and calls
  /// `done` once it is closed, later, on the window's thread.
  virtual void choose(const std::string& path, const std::string& mime,
                      std::function<void(ChooserOutcome)> done) = 0;
  /// Starts the desktop's terminal with the folder `path` as its working directory; the text
  /// to show when that failed (no_terminal_text when none is installed).
  virtual std::optional<std::string> open_terminal(const std::string& path) = 0;
};

/// Whether `name` is an application command: "list_applications" {path} (answered [{id, name,
/// default}]), "open_with" {path, application}, "choose_application" {path} (answered
/// {launched}) and "open_terminal" {path}.
bool is_application_command(std::string_view name);

/// The command handler `inner` with the application commands answered through `desktop` on
/// the window's thread. A file's type is the one its row shows, guessed from its name.
CommandHandler with_application_commands(CommandHandler inner,
                                         std::shared_ptr<DesktopApplications> desktop);

}  // namespace tarnwick
