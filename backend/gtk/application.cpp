// The GTK side of running the application: start-up, windows, WebDriver and the event loop.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "bridge/application.hpp"
#include "bridge/page_origin.hpp"
#include "bridge/startup_script.hpp"
#include "bridge/threads.hpp"
#include "gtk/asset_scheme.hpp"
#include "gtk/folder_monitor.hpp"
#include "gtk/program_identity.hpp"
#include "gtk/web_view_page.hpp"
#include "gtk/webkit_quirks.hpp"
#include "gtk/window.hpp"
#include "util/standard_output.hpp"

namespace tarnwick {

namespace {

// Ends the process from inside the event loop, once the last window is gone or on a signal
// to end. Commands may still run on their workers (a search, a listing, a launcher being
// waited for): they are abandoned, and no static destructor runs under them.
[[noreturn]] void exit_program() {
  flush_and_exit(0);
}

// SIGTERM, SIGINT and SIGHUP end the program as closing its last window does.
void exit_on_end_signals() {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal_number, [](gpointer) -> gboolean { exit_program(); }, nullptr);
  }
}

// What a WebDriver session is handed: the one web view, and the product's name and version.
struct AutomationTarget {
  WebKitWebView* view;
  ProductInfo product;
};

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer target) {
  return static_cast<AutomationTarget*>(target)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer target) {
  const auto* automation = static_cast<AutomationTarget*>(target);
  const auto& version = automation->product.version_numbers;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, automation->product.name.c_str());
  webkit_application_info_set_version(info, version[0], version[1], version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), target);
}

// Lets a WebDriver session drive `view`: automation allowed on `context`, and every browsing
// context the session asks for answered with `view`.
void allow_automation(WebKitWebContext* context, WebKitWebView* view, const ProductInfo& product) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  auto* target = new AutomationTarget{view, product};  // kept for the life of the process
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), target);
}

}  // namespace

RunError run_application(ApplicationSettings settings, Automation automation) {
  gtk::apply_startup_quirks(automation);
  gtk::name_program(settings.product);
  // No arguments are handed to GTK: the program's behaviour never depends on them.
  if (!gtk_init_check(nullptr, nullptr)) {
    return RunError{"GTK could not be initialised: cannot open display"};
  }
  gtk::show_program_identity(settings.product);
  if (settings.windows.empty()) return RunError{"the configuration names no window"};
  exit_on_end_signals();

  WebKitWebContext* web_context = webkit_web_context_get_default();
  gtk::serve_assets(web_context, *settings.assets);

  // These live as long as the process: pages and worker threads may use them until it ends.
  static LazyTaskRuntime tasks;
  auto* bridge = new Bridge(std::move(settings.command_handler), tasks);
  const BridgeNames names = draw_bridge_names();

  std::vector<std::shared_ptr<gtk::WebViewPage>> web_pages;
  std::vector<std::shared_ptr<Page>> pages;
  for (const WindowDescription& window : settings.windows) {
    auto page = std::make_shared<gtk::WebViewPage>(
        window.label, web_context, startup_script(names, window.first_call), automation);
    web_pages.push_back(page);
    pages.push_back(page);
  }
  auto events = std::make_shared<EventBroadcaster>(names, pages);

  // Loading first lets the web process start while the windows are being built.
  for (std::size_t i = 0; i < web_pages.size(); ++i) {
    auto caller = std::make_shared<PageCaller>(web_pages[i], events, [](FolderChanged changed) {
      return std::make_unique<gtk::GioFolderWatcher>(std::move(changed));
    });
    caller->start_at(settings.windows[i].start_path);
    web_pages[i]->start(*bridge, std::move(caller), page_address(settings.windows[i].page_path));
  }
  // The windows are dark from their first frame; setting that up waits until the web process is
  // on its way.
  gtk::use_dark_style();
  static int open_windows = 0;
  for (std::size_t i = 0; i < web_pages.size(); ++i) {
    const WindowDescription& window = settings.windows[i];
    GtkWidget* widget = gtk::create_window(window, web_pages[i], settings.product, [] {
      if (--open_windows == 0) exit_program();
    });
    if (widget == nullptr)
      return RunError{"the window `" + window.label + "` could not be created"};
    ++open_windows;
  }
  if (automation == Automation::on) {
    allow_automation(web_context, web_pages.front()->view(), settings.product);
  }

  gtk_main();
  exit_program();
}

}  // namespace tarnwick
