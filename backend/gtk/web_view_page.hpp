// `WebViewPage`, a window's page in a WebKit web view, as the bridge sees it.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "bridge/application.hpp"
#include "bridge/bridge.hpp"
#include "bridge/page_recovery.hpp"
#include "bridge/pages.hpp"

namespace tarnwick::gtk {

/// A window's page in a WebKit web view: carries the bridge's start-up script and "ipc"
/// channel, keeps the page on its own origin, shows no menu of the web view's own, evaluates
/// queued scripts on the GTK thread, and starts the page afresh when its web process ends.
class WebViewPage final : public Page, public std::enable_shared_from_this<WebViewPage> {
 public:
  /// Creates the web view for the window `label` in `context`, with the start-up script
  /// `startup_script`.
  WebViewPage(std::string label, WebKitWebContext* context, const std::string& startup_script,
              Automation automation);

  const std::string& label() const override { return label_; }
  bool evaluate(std::string script) override;
  bool call(std::string body, std::string text) override;
  void release_memory() override;

  /// Routes the page's messages to `bridge`, answering through `caller`; then loads the page.
  void start(Bridge& bridge, std::shared_ptr<PageCaller> caller, const std::string& address);

  /// The web view widget.
  WebKitWebView* view() const { return view_; }

  /// Runs `stopped` when the web process has ended too soon after its last end and the page is
  /// left unloaded until reload(). On the GTK thread.
  void on_stopped(std::function<void()> stopped) { on_stopped_ = std::move(stopped); }

  /// Loads the page again from its start address, as at start. On the GTK thread.
  void reload();

  /// Marks the view as gone; scripts queued afterwards are refused. On the GTK thread.
  void close();

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  // Stops the searches of the document that went away.
  void page_gone();

  std::string label_;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> open_{true};
  Bridge* bridge_ = nullptr;
  std::shared_ptr<PageCaller> caller_;
  std::string address_;
  PageRecovery recovery_;
  std::function<void()> on_stopped_;
};

}  // namespace tarnwick::gtk
