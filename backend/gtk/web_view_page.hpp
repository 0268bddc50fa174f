#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>

#include "bridge/application.hpp"
#include "bridge/bridge.hpp"
#include "bridge/pages.hpp"

namespace tarnwick::gtk {

/// A window's page in a WebKit web view: carries the bridge's start-up script and "ipc"
/// channel, keeps the page on its own origin, and evaluates queued scripts on the GTK thread.
class WebViewPage final : public Page, public std::enable_shared_from_this<WebViewPage> {
 public:
  /// Creates the web view for the window `label` in `context`, with the start-up script
  /// `startup_script`.
  WebViewPage(std::string label, WebKitWebContext* context, const std::string& startup_script,
              Automation automation);

  const std::string& label() const override { return label_; }
  bool evaluate(std::string script) override;
  bool call(std::string body, std::string text) override;

  /// Routes the page's messages to `bridge`, answering through `caller`; then loads the page.
  void start(Bridge& bridge, std::shared_ptr<PageCaller> caller, const std::string& address);

  /// The web view widget.
  WebKitWebView* view() const { return view_; }

  /// Marks the view as gone; scripts queued afterwards are refused. On the GTK thread.
  void close();

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);

  std::string label_;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> open_{true};
  Bridge* bridge_ = nullptr;
  std::shared_ptr<PageCaller> caller_;
};

}  // namespace tarnwick::gtk
