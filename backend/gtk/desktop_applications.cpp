// Applications started with a file through GAppInfo, GTK's application chooser, and the
// terminal started in a folder by g_spawn_async without a shell.
#include "gtk/desktop_applications.hpp"

#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>

#include <memory>

#include "core/errors.hpp"

namespace tarnwick::gtk {

namespace {

// Looked up on PATH at each open_terminal call, so a terminal installed while the program runs is
// found.
constexpr const char* kTerminalProgram = "x-terminal-emulator";

// The window a dialog belongs to: the active one, else the newest.
GtkWindow* dialog_parent() {
  // The caller owns the list but not the windows in it, so only the list is freed below.
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* parent = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) continue;
    // The first visible window is a fallback that only an active one replaces. With A, B and C
    // visible and B active, A is taken, B replaces it and C changes nothing. With none visible the
    // result stays null and the dialog has no parent.
    if (parent == nullptr || gtk_window_is_active(window)) parent = window;
  }
  g_list_free(windows);
  return parent;
}

// Starts `application` with the file `path`; the desktop's text on failure.
std::optional<std::string> start(GAppInfo* application, const std::string& path) {
  // The list only borrows the file, so each is released separately, and only after the launch has
  // used them.
  GFile* file = g_file_new_for_path(path.c_str());
  GList* files = g_list_append(nullptr, file);
  // The context carries the display to the launched program, so this needs an open default
  // display.
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
  GError* error = nullptr;
  const gboolean started =
      g_app_info_launch(application, files, G_APP_LAUNCH_CONTEXT(context), &error);
  g_object_unref(context);
  g_list_free(files);
  g_object_unref(file);
  if (started) return std::nullopt;
  std::string text = error != nullptr ? error->message : "the application could not be started";
  if (error != nullptr) g_error_free(error);
  return text;
}

// Carries a request from choose to on_chosen, which may run long after choose has returned. It is
// allocated by the one and deleted by the other.
struct Choosing {
  std::string path;
  std::function<void(ChooserOutcome)> done;
};

void on_chosen(GtkDialog* dialog, gint response, gpointer data) {
  // Takes ownership, so the request is freed on every path out; the handler must therefore run
  // only once per dialog.
  std::unique_ptr<Choosing> choosing(static_cast<Choosing*>(data));
  ChooserOutcome outcome;
  if (response == GTK_RESPONSE_OK) {
    // The chooser returns a new reference, or null when no application is selected. A cancelled
    // dialog or an empty selection leaves the outcome as constructed, with no launch tried.
    if (GAppInfo* application = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog))) {
      outcome.error = start(application, choosing->path);
      outcome.launched = !outcome.error;
      g_object_unref(application);
    }
  }
  // The dialog goes only after its selection has been read, and before the callback, which thus
  // runs with the dialog already closed.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  choosing->done(std::move(outcome));
}

}  // namespace

RegisteredApplications GtkDesktopApplications::registered_for(const std::string& mime) {
  RegisteredApplications registered;
  GList* all = g_app_info_get_all_for_type(mime.c_str());
  for (GList* item = all; item != nullptr; item = item->next) {
    auto* application = G_APP_INFO(item->data);
    const char* id = g_app_info_get_id(application);
    const char* name = g_app_info_get_display_name(application);
    // GIO gives no id to an application without a desktop file. It is left out, since launch finds
    // applications by id alone.
    if (id == nullptr) continue;
    registered.all.push_back({id, name != nullptr ? name : id});
  }
  // Frees the list and the reference held on each application. The id and name pointers read in
  // the loop belong to those applications and must not be used after this.
  g_list_free_full(all, g_object_unref);
  // FALSE accepts a default application that takes only local paths, not just one that handles
  // URIs. Null means the type has no default, and the field is left untouched.
  if (GAppInfo* preferred = g_app_info_get_default_for_type(mime.c_str(), FALSE)) {
    const char* id = g_app_info_get_id(preferred);
    const char* name = g_app_info_get_display_name(preferred);
    if (id != nullptr)
      registered.default_application = ApplicationInfo{id, name != nullptr ? name : id};
    g_object_unref(preferred);
  }
  return registered;
}

// The id is resolved afresh on each call, as the application may have been removed since
// registered_for listed it.
std::optional<std::string> GtkDesktopApplications::launch(const std::string& id,
                                                          const std::string& path) {
  GDesktopAppInfo* application = g_desktop_app_info_new(id.c_str());
  if (application == nullptr) return "The application " + id + " is no longer installed";
  auto failure = start(G_APP_INFO(application), path);
  g_object_unref(application);
  return failure;
}

// Returns as soon as the dialog is shown; the outcome reaches `done` later, from on_chosen on the
// GTK event loop.
void GtkDesktopApplications::choose(const std::string& path, const std::string&,
                                    std::function<void(ChooserOutcome)> done) {
  GFile* file = g_file_new_for_path(path.c_str());
  GtkWidget* dialog = gtk_app_chooser_dialog_new(
      dialog_parent(),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), file);
  g_object_unref(file);
  auto* choosing = new Choosing{path, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_chosen), choosing);
  gtk_widget_show(dialog);
}

std::optional<std::string> GtkDesktopApplications::open_terminal(const std::string& path) {
  gchar* program = g_find_program_in_path(kTerminalProgram);
  if (program == nullptr) return no_terminal_text();
  // The program as found, no shell: the folder is only its working directory.
  gchar* argv[] = {program, nullptr};
  GError* error = nullptr;
  // The default flags do no PATH search, which is why the full path found above is passed. Success
  // means the terminal was started, not that it stays open; a folder that cannot be entered comes
  // back as an error.
  const gboolean started = g_spawn_async(path.c_str(), argv, nullptr, G_SPAWN_DEFAULT, nullptr,
                                         nullptr, nullptr, &error);
  // argv points at this string, so it is freed only after the spawn.
  g_free(program);
  if (started) return std::nullopt;
  // GLib sets the error whenever the spawn returns FALSE, so it is read without a null check.
  std::string text = error->message;
  g_error_free(error);
  return text;
}

}  // namespace tarnwick::gtk
