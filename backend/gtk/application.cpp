// The GTK side of running the application: start-up, windows, WebDriver and the event loop.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "bridge/application.hpp"
#include "bridge/applications.hpp"
#include "bridge/clipboard_files.hpp"
#include "bridge/file_drop.hpp"
#include "bridge/page_origin.hpp"
#include "bridge/places.hpp"
#include "bridge/startup_script.hpp"
#include "bridge/threads.hpp"
#include "gtk/asset_scheme.hpp"
#include "gtk/desktop_applications.hpp"
#include "gtk/file_clipboard.hpp"
#include "gtk/file_drop.hpp"
#include "gtk/file_manager_service.hpp"
#include "gtk/folder_monitor.hpp"
#include "gtk/page_memory.hpp"
#include "gtk/places_monitor.hpp"
#include "gtk/program_identity.hpp"
#include "gtk/single_instance.hpp"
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

// Everything a new window needs, kept for the life of the process.
struct Program {
  WebKitWebContext* web_context = nullptr;
  Bridge* bridge = nullptr;
  BridgeNames names;
  std::string page_runtime;
  ProductInfo product;
  Automation automation = Automation::off;
  WindowDescription model;                         // what every later window is made from
  std::vector<GtkWidget*> windows;                 // open, oldest first
  std::vector<std::weak_ptr<PageCaller>> callers;  // every window's page, to tell of changes
  std::size_t opened = 0;                          // windows opened so far, for their labels
};

// The one program of the process.
Program& the_program() {
  static Program program;
  return program;
}

std::vector<GtkWidget*>& program_windows() {
  return the_program().windows;
}

// Opens a window on `start` (an empty path: home) labelled `label`, or the next free label when
// it is empty; presented with `startup_id` when the desktop gave one. Returns its page, or
// null when the window could not be made.
std::shared_ptr<gtk::WebViewPage> open_window(Program& program, StartPlace start,
                                              std::string label = {},
                                              const std::string& startup_id = {}) {
  WindowDescription window = program.model;
  ++program.opened;
  window.label = !label.empty()        ? std::move(label)
                 : program.opened == 1 ? program.model.label
                                       : program.model.label + "-" + std::to_string(program.opened);
  window.start_path = start.path;
  auto page = std::make_shared<gtk::WebViewPage>(
      window.label, program.web_context,
      startup_script(program.page_runtime, program.names, window.first_call), program.automation);
  // Each page has its own events: a search shows only in the window that started it.
  auto events =
      std::make_shared<EventBroadcaster>(program.names, std::vector<std::shared_ptr<Page>>{page});
  auto caller = std::make_shared<PageCaller>(page, events, [](FolderChanged changed) {
    return std::make_unique<gtk::GioFolderWatcher>(std::move(changed));
  });
  caller->start_at(std::move(start));
  std::erase_if(program.callers, [](const auto& kept) { return kept.expired(); });
  program.callers.push_back(caller);
  page->start(*program.bridge, caller, page_address(window.page_path));
  gtk::take_file_drops(page->view(), [caller](std::string payload) {
    caller->emit_to_page(kFilesDroppedEvent, payload);
  });
  gtk::WindowActions actions;
  actions.new_window = [&program, caller] {
    open_window(program, StartPlace{caller->shown_folder()});
  };
  actions.quit = [&program] {
    // Destroying the last one ends the program.
    const std::vector<GtkWidget*> all = program.windows;
    for (GtkWidget* open : all) gtk_widget_destroy(open);
  };
  GtkWidget* widget =
      gtk::create_window(window, page, program.product, std::move(actions), [](GtkWidget* gone) {
        std::erase(program_windows(), gone);
        if (program_windows().empty()) exit_program();
      });
  if (widget == nullptr) return nullptr;
  program.windows.push_back(widget);
  if (!startup_id.empty()) gtk_window_set_startup_id(GTK_WINDOW(widget), startup_id.c_str());
  gtk_window_present(GTK_WINDOW(widget));
  return page;
}

// Sends every window's page the "places-changed" event.
void tell_places_changed() {
  for (const auto& kept : the_program().callers) {
    if (auto caller = kept.lock()) caller->emit_to_page(kPlacesChangedEvent, "null");
  }
}

// A service started by the bus that was given nothing to show ends after this long.
constexpr guint kIdleServiceSeconds = 30;

}  // namespace

RunError run_application(ApplicationSettings settings, Automation automation) {
  g_log_set_writer_func(write_log_message, nullptr, nullptr);
  if (settings.windows.empty()) return RunError{"the configuration names no window"};
  if (settings.page_runtime.empty()) return RunError{"the page runtime is missing"};
  // Lives as long as the process: windows open for later launches and the bus's requests.
  Program& program = the_program();
  std::vector<std::string> start_paths;
  for (const WindowDescription& window : settings.windows) start_paths.push_back(window.start_path);
  // A launch with no folder asks for one window at home.
  if (start_paths.size() == 1 && start_paths.front().empty()) start_paths.clear();
  const gtk::Claim claim =
      gtk::claim_program(settings.product.application_id, start_paths, settings.service,
                         [](std::vector<std::string> paths) {
                           if (paths.empty()) paths.emplace_back();
                           for (std::string& path : paths)
                             open_window(the_program(), StartPlace{std::move(path)});
                         });
  if (claim.handed_over) flush_and_exit(0);

  gtk::apply_startup_quirks(automation);
  gtk::name_program(settings.product);
  // No arguments are handed to GTK: the program's behaviour never depends on them.
  if (!gtk_init_check(nullptr, nullptr)) {
    return RunError{"GTK could not be initialised: cannot open display"};
  }
  gtk::show_program_identity(settings.product);
  exit_on_end_signals();

  WebKitWebContext* web_context = webkit_web_context_get_default();
  gtk::load_page_memory_module(web_context);
  gtk::serve_assets(web_context, *settings.assets);

  // These live as long as the process: pages and worker threads may use them until it ends.
  static LazyTaskRuntime tasks;
  program.web_context = web_context;
  program.bridge = new Bridge(
      with_application_commands(
          with_place_commands(with_clipboard_commands(std::move(settings.command_handler),
                                                      std::make_shared<gtk::GtkFileClipboard>()),
                              std::make_shared<gtk::GioPlacesMonitor>(tell_places_changed)),
          std::make_shared<gtk::GtkDesktopApplications>()),
      tasks);
  program.names = draw_bridge_names();
  program.page_runtime = std::move(settings.page_runtime);
  program.product = settings.product;
  program.automation = automation;
  program.model = settings.windows.front();

  // The windows are dark from their first frame.
  gtk::use_dark_style();
  std::shared_ptr<gtk::WebViewPage> first_page;
  if (!settings.service) {
    for (const WindowDescription& window : settings.windows) {
      auto page = open_window(program, StartPlace{window.start_path}, window.label);
      if (page == nullptr) {
        return RunError{"the window `" + window.label + "` could not be created"};
      }
      if (first_page == nullptr) first_page = std::move(page);
    }
  } else {
    g_timeout_add_seconds(
        kIdleServiceSeconds,
        [](gpointer) -> gboolean {
          if (program_windows().empty()) exit_program();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
  if (automation == Automation::on && first_page != nullptr) {
    allow_automation(web_context, first_page->view(), settings.product);
  }
  gtk::offer_file_manager(claim.bus, [](std::vector<std::string> paths, gtk::ShowKind kind,
                                        const std::string& startup_id) {
    for (std::string& path : paths) {
      const bool in_folder = kind != gtk::ShowKind::folder;
      open_window(the_program(),
                  StartPlace{std::move(path), in_folder, kind == gtk::ShowKind::properties}, {},
                  startup_id);
    }
  });

  gtk_main();
  exit_program();
}

}  // namespace tarnwick
