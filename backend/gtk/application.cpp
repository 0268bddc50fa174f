// The GTK side of running the application: start-up, windows, WebDriver and the event loop.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "bridge/application.hpp"
#include "bridge/clipboard_files.hpp"
#include "bridge/page_origin.hpp"
#include "bridge/startup_script.hpp"
#include "bridge/threads.hpp"
#include "gtk/asset_scheme.hpp"
#include "gtk/file_clipboard.hpp"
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

// GLib's, GTK's and WebKit's messages go to standard error through the program's own writer,
// one line each, so that a standard error nobody reads never holds up the window's thread. A
// fatal message is written by GLib's own writer, at once, before GLib ends the process.
GLogWriterOutput write_log_message(GLogLevelFlags level, const GLogField* fields, gsize count,
                                   gpointer) {
  if ((level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) != 0) {
    return g_log_writer_default(level, fields, count, nullptr);
  }
  const char* domain = nullptr;
  for (gsize i = 0; i < count; ++i) {
    if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0) {
      domain = static_cast<const char*>(fields[i].value);
    }
  }
  if (g_log_writer_default_would_drop(level, domain)) return G_LOG_WRITER_HANDLED;
  gchar* line = g_log_writer_format_fields(level, fields, count, FALSE);
  write_error_line(line);
  g_free(line);
  return G_LOG_WRITER_HANDLED;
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
  g_log_set_writer_func(write_log_message, nullptr, nullptr);
  gtk::apply_startup_quirks(automation);
  gtk::name_program(settings.product);
  // No arguments are handed to GTK: the program's behaviour never depends on them.
  if (!gtk_init_check(nullptr, nullptr)) {
    return RunError{"GTK could not be initialised: cannot open display"};
  }
  gtk::show_program_identity(settings.product);
  if (settings.windows.empty()) return RunError{"the configuration names no window"};
  if (settings.page_runtime.empty()) return RunError{"the page runtime is missing"};
  exit_on_end_signals();

  WebKitWebContext* web_context = webkit_web_context_get_default();
  gtk::serve_assets(web_context, *settings.assets);

  // These live as long as the process: pages and worker threads may use them until it ends.
  static LazyTaskRuntime tasks;
  auto* bridge = new Bridge(with_clipboard_commands(std::move(settings.command_handler),
                                                    std::make_shared<gtk::GtkFileClipboard>()),
                            tasks);
  const BridgeNames names = draw_bridge_names();

  std::vector<std::shared_ptr<gtk::WebViewPage>> web_pages;
  std::vector<std::shared_ptr<Page>> pages;
  for (const WindowDescription& window : settings.windows) {
    auto page = std::make_shared<gtk::WebViewPage>(
        window.label, web_context, startup_script(settings.page_runtime, names, window.first_call),
        automation);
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
