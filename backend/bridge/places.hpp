// The places of the sidebar: the window-neutral source of the system's places (home, the
// user folders, the volumes) a window layer implements, and the page's place commands.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.hpp"

namespace tarnwick {

/// One of the user's special folders, by its kind ("desktop", "documents", "downloads",
/// "music", "pictures", "videos").
struct UserFolder {
  std::string kind;
  std::string path;
};

/// A volume, drive or mount the desktop's volume monitor shows.
struct VolumePlace {
  std::string id;                         // what the volume commands name it by
  std::string name;                       // what the sidebar shows
  std::optional<std::string> mount_path;  // where it is mounted, if it is
  bool can_mount = false;
  bool can_unmount = false;
  bool can_eject = false;
};

/// The places the system knows: home, the user folders that exist, the volumes.
struct SystemPlaces {
  std::string home;
  std::vector<UserFolder> user_folders;
  std::vector<VolumePlace> volumes;
};

/// What can be done to a volume.
enum class VolumeAction { mount, unmount, eject };

/// The system's places as the commands use them; a window layer supplies the real one, used on
/// the window's thread only.
class PlacesSource {
 public:
  virtual ~PlacesSource() = default;
  /// The places as they are now.
  virtual SystemPlaces system_places() = 0;
  /// The path of the shared bookmarks file.
  virtual std::string bookmarks_file() = 0;
  /// Starts `action` on volume `id` and calls `done` on the window's thread when it ends, with
  /// the system's failure text or nothing.
  virtual void act_on_volume(VolumeAction action, const std::string& id,
                             std::function<void(std::optional<std::string>)> done) = 0;
};

/// The event every page gets when the places change (bookmarks, volumes, the trash).
inline constexpr std::string_view kPlacesChangedEvent = "places-changed";
/// The refusal of a volume command naming a volume that is not there.
inline constexpr std::string_view kUnknownVolume = "The volume is no longer there";

/// The "list_places" answer for `places` and the bookmarks `bookmarks` (each with whether its
/// folder exists): {home, folders, root, bookmarks, volumes}.
std::string places_json(const SystemPlaces& places,
                        const std::vector<std::pair<std::string, std::string>>& bookmarks,
                        const std::vector<bool>& bookmark_exists);

/// Whether `name` is a place command: "list_places" {}, "add_bookmark" {path},
/// "rename_bookmark" {path, name}, "remove_bookmark" {path}, "mount_volume",
/// "unmount_volume", "eject_volume" {id}.
bool is_place_command(std::string_view name);

/// The command handler `inner` with the place commands answered through `places`; the
/// bookmarks file is read and written on a worker.
CommandHandler with_place_commands(CommandHandler inner, std::shared_ptr<PlacesSource> places);

}  // namespace tarnwick
