#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>

#include "main/app_config.hpp"
#include "shell/automation.hpp"
#include "shell/bridge.hpp"
#include "shell/page_window.hpp"

namespace tarnwick::gtk {

/// A window's web view: carries the bridge's start-up script and "ipc" channel, keeps the page
/// on its own origin, and evaluates queued scripts on the GTK thread.
class GtkPageWindow final : public PageWindow, public std::enable_shared_from_this<GtkPageWindow> {
 public:
  /// Creates the web view of `window_spec` in `context`, with the start-up script `startup_script`.
  GtkPageWindow(const WindowSpec& window_spec, WebKitWebContext* context,
                const std::string& startup_script, Automation automation);

  const std::string& label() const override { return label_; }
  bool evaluate(std::string script) override;

  /// Routes the page's messages to `bridge`, answering through `window`; then loads the page.
  void start(Bridge& bridge, std::shared_ptr<ShellWindow> window, const std::string& address);

  /// The web view widget.
  WebKitWebView* view() const { return view_; }

  /// Marks the view as gone; scripts queued afterwards are refused. On the GTK thread.
  void close();

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  std::string label_;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> open_{true};
  Bridge* bridge_ = nullptr;
  std::shared_ptr<ShellWindow> window_;
};

}  // namespace tarnwick::gtk
