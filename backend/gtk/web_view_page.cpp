// A window's page in a WebKit web view: the start-up script, the "ipc" message channel, the policy
// that keeps the page on its origin, script evaluation, and the restart after the web process ends.
#include "gtk/web_view_page.hpp"

#include <glib.h>

#include "bridge/page_origin.hpp"
#include "gtk/main_queue.hpp"
#include "gtk/page_memory.hpp"
#include "gtk/webkit_quirks.hpp"
#include "util/standard_output.hpp"

namespace tarnwick::gtk {

WebViewPage::WebViewPage(std::string label, WebKitWebContext* context,
                         const std::string& startup_script, Automation automation)
    : label_(std::move(label)) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(startup_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content, "ipc");
  g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(on_message), this);

  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                   "is-controlled-by-automation", automation == Automation::on, nullptr));
  g_object_unref(content);  // the view holds it now
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  forward_side_buttons(view_);
  // The web view's own menu (Back, Forward, Stop, Reload) would make the window a browser.
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

void WebViewPage::page_gone() {
  if (caller_) caller_->page_gone();
}

void WebViewPage::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_pointer) {
  // A new document has taken the place of the one that started the searches.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebViewPage*>(self_pointer)->page_gone();
}

bool WebViewPage::evaluate(std::string script) {
  if (!open_) return false;
  main_queue().post([self = shared_from_this(), script = std::move(script)] {
    if (!self->open_) return;
    webkit_web_view_evaluate_javascript(self->view_, script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
  return true;
}

void WebViewPage::release_memory() {
  if (!open_) return;
  main_queue().post([self = shared_from_this()] {
    if (self->open_) ask_to_release_memory(self->view_);
  });
}

bool WebViewPage::call(std::string body, std::string text) {
  if (!open_) return false;
  main_queue().post(
      [self = shared_from_this(), body = std::move(body), text = std::move(text)]() mutable {
        if (!self->open_) return;
        call_with_text(self->view_, body, std::move(text));
      });
  return true;
}

void WebViewPage::start(Bridge& bridge, std::shared_ptr<PageCaller> caller,
                        const std::string& address) {
  bridge_ = &bridge;
  caller_ = std::move(caller);
  address_ = address;
  reload();
}

void WebViewPage::reload() {
  if (open_) webkit_web_view_load_uri(view_, address_.c_str());
}

void WebViewPage::on_web_process_terminated(WebKitWebView*,
                                            WebKitWebProcessTerminationReason reason,
                                            gpointer self_pointer) {
  auto* self = static_cast<WebViewPage*>(self_pointer);
  if (!self->open_) return;
  self->page_gone();
  PageEnd end = PageEnd::crashed;
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      break;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      end = PageEnd::exceeded_memory_limit;
      break;
    default:  // ended on the program's own request
      return;
  }
  const Recovery recovery = self->recovery_.after_end(PageRecovery::Clock::now());
  write_error_line(page_end_line(end, recovery));
  // Answers and events still queued for the lost page go to the new one, which has no
  // callbacks or listeners for them: they only warn on its console, or do nothing.
  if (recovery == Recovery::reload) {
    self->reload();
  } else if (self->on_stopped_) {
    self->on_stopped_();
  }
}

void WebViewPage::close() {
  open_ = false;
  view_ = nullptr;
  // After the view is gone: a search that stops sends nothing more into it.
  page_gone();
}

void WebViewPage::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                             gpointer self_pointer) {
  auto* self = static_cast<WebViewPage*>(self_pointer);
  if (!self->open_ || self->bridge_ == nullptr) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;  // the entry function only ever posts text
  const auto text = posted_text(value);
  if (!text) return self->bridge_->receive_unreadable(self->caller_);
  const char* address = webkit_web_view_get_uri(self->view_);
  self->bridge_->receive(self->caller_, address ? address : "", *text);
}

gboolean WebViewPage::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // The page never leaves its own origin, in any frame.
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (target != nullptr && is_page_origin(target)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace tarnwick::gtk
