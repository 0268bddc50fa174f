#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/command_call.hpp"
#include "shell/bridge_names.hpp"
#include "shell/page_window.hpp"

namespace tarnwick {

/// The running application as commands see it: its windows and its event emitter.
class ShellApp final : public AppHandle {
 public:
  /// The windows are fixed for the life of the application.
  ShellApp(BridgeNames names, std::vector<std::shared_ptr<PageWindow>> windows);

  /// Queues the event for every window, its payload written into one script shared by all;
  /// the error text for an invalid name or for the first window that cannot take it.
  std::optional<std::string> emit_all(std::string_view name,
                                      std::string_view payload_json) override;

  /// The page-global names of this run.
  const BridgeNames& names() const { return names_; }

 private:
  BridgeNames names_;
  std::vector<std::shared_ptr<PageWindow>> windows_;
};

/// A window as commands see it: answers go into its page as scripts.
class ShellWindow final : public WindowHandle {
 public:
  ShellWindow(std::shared_ptr<PageWindow> page, std::shared_ptr<ShellApp> app)
      : page_(std::move(page)), app_(std::move(app)) {}

  const std::string& label() const override { return page_->label(); }
  /// Queues the answer script for callback `callback_id`.
  void answer(std::uint32_t callback_id, std::string json_value) override;
  std::shared_ptr<AppHandle> app() override { return app_; }

  /// The page behind this window.
  PageWindow& page() { return *page_; }
  /// The application this window belongs to.
  ShellApp& shell_app() { return *app_; }

 private:
  std::shared_ptr<PageWindow> page_;
  std::shared_ptr<ShellApp> app_;
};

}  // namespace tarnwick
