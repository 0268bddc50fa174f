// The program's one instance per session, through a GApplication on the session bus that
// answers the "open" and "activate" requests of later launches.
#include "gtk/single_instance.hpp"

#include <memory>

#include "core/trash_place.hpp"

namespace tarnwick::gtk {

namespace {

using Open = std::function<void(std::vector<std::string>)>;

void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer open) {
  std::vector<std::string> paths;
  for (gint i = 0; i < count; ++i) {
    // Only local files, and the Trash place, come from a launch of this program.
    if (gchar* path = g_file_get_path(files[i])) {
      paths.emplace_back(path);
      g_free(path);
    } else if (g_file_has_uri_scheme(files[i], "trash")) {
      paths.emplace_back(kTrashAddress);
    }
  }
  if (!paths.empty()) (*static_cast<Open*>(open))(std::move(paths));
}

void on_activate(GApplication*, gpointer open) {
  (*static_cast<Open*>(open))({});
}

}  // namespace

Claim claim_program(const std::string& application_id, const std::vector<std::string>& start_paths,
                    bool service, Open open) {
  // Without an address GLib would look for a bus elsewhere, or start one: each launch runs on
  // its own instead.
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return {};
  if (!g_application_id_is_valid(application_id.c_str())) return {};
  GApplication* application = g_application_new(application_id.c_str(), G_APPLICATION_HANDLES_OPEN);
  auto* handler = new Open(std::move(open));  // kept for the life of the process
  g_signal_connect(application, "open", G_CALLBACK(on_open), handler);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), handler);
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_error_free(error);
    g_object_unref(application);
    return {};
  }
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!g_application_get_is_remote(application)) {
    // Held for the life of the process, as the name is.
    return Claim{false, bus};
  }
  if (!service) {
    if (start_paths.empty()) {
      g_application_activate(application);
    } else {
      std::vector<GFile*> files;
      for (const std::string& path : start_paths) {
        files.push_back(path == kTrashAddress ? g_file_new_for_uri(path.c_str())
                                              : g_file_new_for_path(path.c_str()));
      }
      g_application_open(application, files.data(), static_cast<gint>(files.size()), "");
      for (GFile* file : files) g_object_unref(file);
    }
  }
  // The requests are sent without waiting for an answer: they must have left before the exit.
  if (bus != nullptr) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_object_unref(application);
  return Claim{true, nullptr};
}

}  // namespace tarnwick::gtk
