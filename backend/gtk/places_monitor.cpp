// The sidebar's system places through GLib and GIO, and the watches that tell the pages when
// they change.
#include "gtk/places_monitor.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "core/bookmarks.hpp"
#include "core/listing.hpp"
#include "core/paths.hpp"

namespace tarnwick::gtk {

namespace {

// The user folders shown, in the sidebar's order.
struct SpecialFolder {
  GUserDirectory directory;
  // Handed on with the folder's path in user_folders, to tell the folders apart.
  const char* kind;
};
constexpr SpecialFolder kSpecialFolders[] = {
    {G_USER_DIRECTORY_DESKTOP, "desktop"},   {G_USER_DIRECTORY_DOCUMENTS, "documents"},
    {G_USER_DIRECTORY_DOWNLOAD, "downloads"}, {G_USER_DIRECTORY_MUSIC, "music"},
    {G_USER_DIRECTORY_PICTURES, "pictures"}, {G_USER_DIRECTORY_VIDEOS, "videos"},
};

// Takes a GLib string and frees it.
std::string take_string(char* text) {
  // Null becomes an empty string, so callers can test empty() for an identifier that GIO does not
  // have.
  std::string kept = text == nullptr ? std::string() : std::string(text);
  g_free(text);
  return kept;
}

// Accepts null for a volume that is not mounted. It also gives nullopt for a mount whose root has
// no local path, so nullopt alone does not mean unmounted.
std::optional<std::string> mount_path(GMount* mount) {
  if (mount == nullptr) return std::nullopt;
  GFile* root = g_mount_get_root(mount);
  char* path = g_file_get_path(root);
  g_object_unref(root);
  if (path == nullptr) return std::nullopt;
  return take_string(path);
}

// Tries the UUID, then the device, then the display name, so a UUID of 1234-ABCD gives
// "volume:1234-ABCD". The id is worked out anew for every listing and every action, and both must
// use this same order for an id from system_places to be found again by act_on_volume.
std::string volume_id(GVolume* volume) {
  std::string key = take_string(g_volume_get_identifier(volume, G_VOLUME_IDENTIFIER_KIND_UUID));
  if (key.empty()) {
    key = take_string(g_volume_get_identifier(volume, G_VOLUME_IDENTIFIER_KIND_UNIX_DEVICE));
  }
  if (key.empty()) key = take_string(g_volume_get_name(volume));
  return "volume:" + key;
}

std::string mount_id(GMount* mount) {
  // A mount at /media/disk becomes "mount:/media/disk"; the name stands in when there is no local
  // path. The prefix keeps these ids from ever equalling a volume's.
  return "mount:" + mount_path(mount).value_or(take_string(g_mount_get_name(mount)));
}

// What the monitor has: volumes, then the mounts of no volume; each with its id.
struct Known {
  std::vector<std::pair<std::string, GVolume*>> volumes;
  std::vector<std::pair<std::string, GMount*>> mounts;
  // Each pointer carries one reference, released here. Copying a Known would release them twice,
  // so it is passed by reference.
  ~Known() {
    for (auto& [id, volume] : volumes) g_object_unref(volume);
    for (auto& [id, mount] : mounts) g_object_unref(mount);
  }
};

// GIO returns lists whose elements are referenced for the caller. Those references move into
// known, and g_list_free then frees only the list nodes.
void know(GVolumeMonitor* monitor, Known& known) {
  GList* volumes = g_volume_monitor_get_volumes(monitor);
  for (GList* item = volumes; item != nullptr; item = item->next) {
    auto* volume = G_VOLUME(item->data);
    known.volumes.emplace_back(volume_id(volume), volume);
  }
  g_list_free(volumes);
  GList* mounts = g_volume_monitor_get_mounts(monitor);
  for (GList* item = mounts; item != nullptr; item = item->next) {
    auto* mount = G_MOUNT(item->data);
    GVolume* volume = g_mount_get_volume(mount);
    // A mount that belongs to a volume is reached through that volume, and listing it here too
    // would show it twice. Shadowed mounts are left out as well. Skipped mounts never enter known,
    // so their references are dropped on the spot.
    if (volume != nullptr || g_mount_is_shadowed(mount)) {
      if (volume != nullptr) g_object_unref(volume);
      g_object_unref(mount);
      continue;
    }
    known.mounts.emplace_back(mount_id(mount), mount);
  }
  g_list_free(mounts);
}

// How long a change waits for the changes that follow it before the pages are told.
constexpr guint kSettleMilliseconds = 150;

// A volume action waiting for GIO's answer.
struct Pending {
  // Remembered because GIO wants the finish call that matches the call that was started.
  VolumeAction action;
  std::function<void(std::optional<std::string>)> done;
};

// Ends every action started by act_on_volume. The source object's type and the action together
// select the finish function: an eject may have been started on the volume or on its mount, while
// an unmount always runs on a mount. done gets nullopt on success and otherwise GIO's message.
void finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  gboolean ok = FALSE;
  if (G_IS_VOLUME(source)) {
    ok = pending->action == VolumeAction::mount
             ? g_volume_mount_finish(G_VOLUME(source), result, &error)
             : g_volume_eject_with_operation_finish(G_VOLUME(source), result, &error);
  } else if (G_IS_MOUNT(source)) {
    ok = pending->action == VolumeAction::unmount
             ? g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &error)
             : g_mount_eject_with_operation_finish(G_MOUNT(source), result, &error);
  }
  if (ok) return pending->done(std::nullopt);
  std::string text = error != nullptr ? error->message : "The volume could not be changed";
  if (error != nullptr) g_error_free(error);
  pending->done(text);
}

}  // namespace

// What the monitor holds from GIO, one reference per pointer. A file watch that could not be set
// up stays null, and the destructor skips it.
struct GioPlacesMonitor::Watches {
  GVolumeMonitor* volumes = nullptr;
  GFileMonitor* bookmarks = nullptr;
  GFileMonitor* trash = nullptr;
  guint telling = 0;  // the timeout that tells of changes, while one is waiting
};

namespace {

// One handler serves the volume, mount and drive signals. They differ only in the object they
// pass, which is ignored because the places are listed afresh.
void on_volume_signal(GVolumeMonitor*, gpointer, gpointer monitor) {
  static_cast<GioPlacesMonitor*>(monitor)->notify();
}

// Creation, deletion, moves and the hint that a series of writes has ended all get through to
// notify.
void on_file_signal(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer monitor) {
  // A change is told once its writing is done.
  if (event == G_FILE_MONITOR_EVENT_CHANGED || event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED ||
      event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT) {
    return;
  }
  static_cast<GioPlacesMonitor*>(monitor)->notify();
}

// The caller owns the returned monitor and must disconnect its handler before the object behind
// the monitor pointer goes away.
GFileMonitor* watch_file(const std::string& path, bool folder, gpointer monitor) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFileMonitor* watch =
      folder ? g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr)
             : g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  g_object_unref(file);
  if (watch != nullptr) g_signal_connect(watch, "changed", G_CALLBACK(on_file_signal), monitor);
  return watch;
}

}  // namespace

GioPlacesMonitor::GioPlacesMonitor(std::function<void()> changed)
    : changed_(std::move(changed)), watches_(new Watches) {
  // GIO shares one volume monitor across the program; this is a reference to it, not a private
  // instance.
  watches_->volumes = g_volume_monitor_get();
  for (const char* signal :
       {"volume-added", "volume-removed", "volume-changed", "mount-added", "mount-removed",
        "mount-changed", "drive-connected", "drive-disconnected", "drive-changed"}) {
    g_signal_connect(watches_->volumes, signal, G_CALLBACK(on_volume_signal), this);
  }
  watches_->bookmarks = watch_file(bookmarks_file(), false, this);
  const std::string trash_files = std::string(g_get_user_data_dir()) + "/Trash/files";
  watches_->trash = watch_file(trash_files, true, this);
}

GioPlacesMonitor::~GioPlacesMonitor() {
  for (GObject* watch : {G_OBJECT(watches_->volumes), G_OBJECT(watches_->bookmarks),
                         G_OBJECT(watches_->trash)}) {
    if (watch == nullptr) continue;
    // The shared volume monitor can outlive this object, so dropping the reference would not be
    // enough: a later signal would call into freed memory.
    g_signal_handlers_disconnect_by_data(watch, this);
    g_object_unref(watch);
  }
  // A waiting timeout holds this pointer too, and has to go before the object does.
  if (watches_->telling != 0) g_source_remove(watches_->telling);
  delete watches_;
}

void GioPlacesMonitor::notify() {
  // A burst of changes (many files trashed, a file written in steps) is told once.
  if (watches_->telling != 0) return;
  // The wait runs from the first change and is not extended by later ones: changes at 0, 60 and
  // 140 ms cause one call at about 150 ms, and a change at 200 ms starts a new wait.
  watches_->telling = g_timeout_add(
      kSettleMilliseconds,
      [](gpointer data) -> gboolean {
        auto* monitor = static_cast<GioPlacesMonitor*>(data);
        // Cleared before the callback, so that a change noticed while it runs can start another
        // wait.
        monitor->watches_->telling = 0;
        if (monitor->changed_) monitor->changed_();
        return G_SOURCE_REMOVE;
      },
      this);
}

SystemPlaces GioPlacesMonitor::system_places() {
  SystemPlaces places;
  // The home the Home button lists: the user database's, as the listing finds it.
  const LoginUser user = login_user();
  places.home = get_root_dir(kOsName, user.name, user.home);
  for (const SpecialFolder& special : kSpecialFolders) {
    const char* path = g_get_user_special_dir(special.directory);
    // GLib can report the home folder itself for a user folder that is turned off. It is compared
    // with both the user database's home and GLib's, since the two can differ, and left out so
    // that home is not listed again.
    if (path == nullptr || places.home == path || g_strcmp0(g_get_home_dir(), path) == 0) continue;
    if (!g_file_test(path, G_FILE_TEST_IS_DIR)) continue;
    places.user_folders.push_back({special.kind, path});
  }
  Known known;
  know(watches_->volumes, known);
  for (auto& [id, volume] : known.volumes) {
    VolumePlace place;
    place.id = id;
    place.name = take_string(g_volume_get_name(volume));
    GMount* mount = g_volume_get_mount(volume);
    place.mount_path = mount_path(mount);
    // Mounting is offered only while there is no mount, and unmounting only while there is one.
    place.can_mount = mount == nullptr && g_volume_can_mount(volume);
    place.can_unmount = mount != nullptr && g_mount_can_unmount(mount);
    // Either the volume or its mount may be the one able to eject; act_on_volume tries them in the
    // same order.
    place.can_eject = g_volume_can_eject(volume) || (mount != nullptr && g_mount_can_eject(mount));
    if (mount != nullptr) g_object_unref(mount);
    places.volumes.push_back(std::move(place));
  }
  for (auto& [id, mount] : known.mounts) {
    VolumePlace place;
    place.id = id;
    place.name = take_string(g_mount_get_name(mount));
    place.mount_path = mount_path(mount);
    place.can_unmount = g_mount_can_unmount(mount);
    place.can_eject = g_mount_can_eject(mount);
    places.volumes.push_back(std::move(place));
  }
  return places;
}

std::string GioPlacesMonitor::bookmarks_file() {
  return bookmarks_file_in(g_get_user_config_dir());
}

// Lists the volumes anew, so an id from an earlier listing may no longer match. done is called
// once: later from finished if an operation was started, or before this returns if none was.
void GioPlacesMonitor::act_on_volume(VolumeAction action, const std::string& id,
                                     std::function<void(std::optional<std::string>)> done) {
  Known known;
  know(watches_->volumes, known);
  auto* pending = new Pending{action, std::move(done)};
  for (auto& [known_id, volume] : known.volumes) {
    if (known_id != id) continue;
    GMount* mount = g_volume_get_mount(volume);
    if (action == VolumeAction::mount) {
      // g_volume_get_mount returned a reference, which each branch has to give back.
      if (mount != nullptr) g_object_unref(mount);
      g_volume_mount(volume, G_MOUNT_MOUNT_NONE, nullptr, nullptr, finished, pending);
    } else if (action == VolumeAction::unmount && mount != nullptr) {
      g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, finished,
                                     pending);
      g_object_unref(mount);
    } else if (action == VolumeAction::eject && g_volume_can_eject(volume)) {
      if (mount != nullptr) g_object_unref(mount);
      g_volume_eject_with_operation(volume, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, finished,
                                    pending);
    } else if (mount != nullptr) {
      // Reached for an eject when the volume cannot eject itself but is mounted.
      g_mount_eject_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, finished,
                                   pending);
      g_object_unref(mount);
    } else {
      // An unmount of a volume that is not mounted, or an eject that neither side can do, ends up
      // here. No mount id can match a volume id, so the request falls through to the
      // kUnknownVolume answer.
      break;
    }
    return;
  }
  for (auto& [known_id, mount] : known.mounts) {
    // A mount without a volume is mounted already, so a request to mount it is answered as
    // unknown.
    if (known_id != id || action == VolumeAction::mount) continue;
    if (action == VolumeAction::unmount) {
      g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, finished,
                                     pending);
    } else {
      g_mount_eject_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, finished,
                                   pending);
    }
    return;
  }
  // No operation took the pending action, so finished will never free it.
  std::unique_ptr<Pending> unused(pending);
  unused->done(std::string(kUnknownVolume));
}

}  // namespace tarnwick::gtk
