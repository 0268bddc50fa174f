// The desktop's applications and terminal through GIO and GTK: the one DesktopApplications of
// the program.
#pragma once

#include "bridge/applications.hpp"

namespace tarnwick::gtk {

/// Lists and starts the applications GIO registers for a type (each start with a launch
/// context of the display and the file as a GFile, never a command line), shows GTK's
/// application chooser, and starts x-terminal-emulator from PATH in a folder; on the window's
/// thread only.
class GtkDesktopApplications : public DesktopApplications {
 public:
  RegisteredApplications registered_for(const std::string& mime) override;
  std::optional<std::string> launch(const std::string& id, const std::string& path) override;
  void choose(const std::string& path, const std::string& mime,
              std::function<void(ChooserOutcome)> done) override;
  std::optional<std::string> open_terminal(const std::string& path) override;
};

}  // namespace tarnwick::gtk
