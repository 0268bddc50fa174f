/*
 * Lets an automation session drive an existing web view instead of opening a new one. A handler on
 * the context waits for a session to start, describes the application to it, and connects a second
 * handler that returns the same view for each request. One heap record carries the view and
 * package data to both.
 */
#include "shell/gtk/gtk_automation.hpp"

namespace tarnwick::gtk {

namespace {

struct AutomationTarget {
  // Borrowed without taking a reference, so the view must stay alive while a session may ask for
  // it.
  WebKitWebView* view;
  PackageInfo package;
};

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer target) {
  return static_cast<AutomationTarget*>(target)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer target) {
  const auto* automation = static_cast<AutomationTarget*>(target);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, automation->package.name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(automation->package.version.major),
                                      static_cast<guint64>(automation->package.version.minor),
                                      static_cast<guint64>(automation->package.version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), target);
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* view, const PackageInfo& package) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  auto* target = new AutomationTarget{view, package};  // kept for the life of the process
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), target);
}

}  // namespace tarnwick::gtk
