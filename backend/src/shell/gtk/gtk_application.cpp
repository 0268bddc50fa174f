// The GTK side of running the application: start-up, windows and the event loop.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "shell/application.hpp"
#include "shell/bridge_names.hpp"
#include "shell/gtk/gtk_asset_scheme.hpp"
#include "shell/gtk/gtk_automation.hpp"
#include "shell/gtk/gtk_page_window.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/webkit_quirks.hpp"
#include "shell/page_origin.hpp"
#include "shell/worker_pool.hpp"

namespace tarnwick {

namespace {

// Ends the process from inside the event loop once the last window is gone. Search tasks may
// still run on their workers: they are abandoned, and no static destructor runs under them.
[[noreturn]] void exit_after_last_window() {
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

RunError run_application(ShellSetup setup, const AppContext& context, Automation automation) {
  gtk::apply_startup_quirks(automation);
  if (context.config.product_name) g_set_prgname(context.config.product_name->c_str());
  // No arguments are handed to GTK: the program's behaviour never depends on them.
  if (!gtk_init_check(nullptr, nullptr)) {
    return RunError{"GTK could not be initialised: cannot open display"};
  }
  if (context.config.windows.empty()) return RunError{"the configuration names no window"};

  WebKitWebContext* web_context = webkit_web_context_get_default();
  gtk::serve_assets(web_context, context.assets);

  // These live as long as the process: pages and worker threads may use them until it ends.
  static LazyTaskRuntime tasks;
  auto* bridge = new Bridge(std::move(setup.command_handler), tasks);
  const BridgeNames names = draw_bridge_names();
  const std::string startup_script = initialization_script(names);

  std::vector<std::shared_ptr<gtk::GtkPageWindow>> gtk_pages;
  std::vector<std::shared_ptr<PageWindow>> pages;
  for (const WindowSpec& window_spec : context.config.windows) {
    auto page =
        std::make_shared<gtk::GtkPageWindow>(window_spec, web_context, startup_script, automation);
    gtk_pages.push_back(page);
    pages.push_back(page);
  }
  auto app = std::make_shared<ShellApp>(names, pages);

  // Loading first lets the web process start while the windows are being built.
  for (std::size_t i = 0; i < gtk_pages.size(); ++i) {
    gtk_pages[i]->start(*bridge, std::make_shared<ShellWindow>(gtk_pages[i], app),
                        page_address(context.config.windows[i].url));
  }
  static int open_windows = 0;
  for (std::size_t i = 0; i < gtk_pages.size(); ++i) {
    const WindowSpec& window_spec = context.config.windows[i];
    GtkWidget* window =
        gtk::create_window(window_spec, gtk_pages[i], setup.standard_menu, context.package, [] {
          if (--open_windows == 0) exit_after_last_window();
        });
    if (window == nullptr)
      return RunError{"the window `" + window_spec.label + "` could not be created"};
    ++open_windows;
  }
  if (automation == Automation::on) {
    gtk::allow_automation(web_context, gtk_pages.front()->view(), context.package);
  }

  gtk_main();
  exit_after_last_window();
}

}  // namespace tarnwick
