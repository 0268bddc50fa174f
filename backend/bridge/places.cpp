// The page's place commands: the places listed, the bookmarks changed, the volumes acted on.
#include "bridge/places.hpp"

#include <sys/stat.h>

#include "core/bookmarks.hpp"
#include "core/command_arguments.hpp"
#include "core/paths.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

// json_string supplies the quotes around each value as well as the escaping, so only the keys are
// quoted by hand here.
std::string place_json(std::string_view name, std::string_view path) {
  return "{\"name\":" + json_string(name) + ",\"path\":" + json_string(path) + "}";
}

// Reads the absolute path argument `key`, or answers the refusal and gives nothing.
std::optional<std::string> path_argument(CommandCall& call, std::string_view key) {
  // The call is taken by reference because a refusal uses up its reply: a caller that gets nothing
  // must return without answering again, while on success the reply is still there to be used.
  auto path = read_absolute_path(call.args, call.name, key);
  if (!path.ok()) {
    std::move(call.reply).reject(json_string(path.error()));
    return std::nullopt;
  }
  return std::move(path).value();
}

// Both source calls are made in the capture list, so they run on the calling thread before the
// task starts, and the worker sees only their results. PlacesSource belongs to the window's thread
// and must not be reached from inside the task.
void list_places(CommandCall call, PlacesSource& source, TaskSpawner& tasks) {
  // A std::function needs a copyable callable and the lambda's captures are const, so the reply
  // sits behind a shared pointer, through which it can still be moved out when answered.
  auto reply = std::make_shared<CommandReply>(std::move(call.reply));
  tasks.spawn([reply, places = source.system_places(), file = source.bookmarks_file()] {
    auto lines = read_bookmarks(file);
    if (!lines.ok()) return std::move(*reply).reject(json_string(error_text(lines.error())));
    std::vector<std::pair<std::string, std::string>> bookmarks;
    std::vector<bool> exists;
    for (FolderBookmark& bookmark : folder_bookmarks(lines.value())) {
      struct stat status {};
      // stat follows symbolic links, so a link to a folder counts as existing. A missing path, a
      // plain file and a failed lookup all give false. This must come before the next line, which
      // moves the path away.
      exists.push_back(::stat(bookmark.path.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
      bookmarks.emplace_back(std::move(bookmark.name), std::move(bookmark.path));
    }
    std::move(*reply).resolve(places_json(places, bookmarks, exists));
  });
}

using BookmarkEdit =
    std::function<std::optional<FileRefusal>(std::vector<BookmarkLine>&, bool& changed)>;

// The edit runs on the worker, inside change_bookmarks, so it must own what it captures. A refusal
// or file error rejects the reply with its text; otherwise the page gets true if the file was
// saved and false if not.
void edit_bookmarks(CommandReply reply, std::string file, BookmarkEdit edit, TaskSpawner& tasks) {
  auto shared = std::make_shared<CommandReply>(std::move(reply));
  tasks.spawn([shared, file = std::move(file), edit = std::move(edit)] {
    auto changed = change_bookmarks(file, edit);
    if (!changed.ok()) return std::move(*shared).reject(json_string(error_text(changed.error())));
    std::move(*shared).resolve(changed.value() == BookmarkChange::saved ? "true" : "false");
  });
}

// Arguments are checked at once, path before name, and a bad one is answered without touching the
// file. What depends on the bookmarks themselves is decided later, within the edit.
void bookmark_command(CommandCall call, PlacesSource& source, TaskSpawner& tasks) {
  auto path = path_argument(call, "path");
  if (!path) return;
  BookmarkEdit edit;
  if (call.name == "add_bookmark") {
    // Adding reports a list left as it was through `changed` alone, whereas removing or renaming a
    // bookmark that is not found is refused.
    edit = [path = *path](std::vector<BookmarkLine>& lines, bool& changed) {
      changed = add_bookmark(lines, path);
      return std::optional<FileRefusal>();
    };
  } else if (call.name == "remove_bookmark") {
    edit = [path = *path](std::vector<BookmarkLine>& lines,
                          bool& changed) -> std::optional<FileRefusal> {
      changed = remove_bookmark(lines, path);
      if (!changed) return FileRefusal{Refusal::no_bookmark, path};
      return std::nullopt;
    };
  } else {
    // Only rename_bookmark is left here, since with_place_commands sends just three names to this
    // function.
    auto name = read_string_argument(call.args, call.name, "name");
    if (!name.ok()) return std::move(call.reply).reject(json_string(name.error()));
    edit = [path = *path, name = std::move(name).value()](
               std::vector<BookmarkLine>& lines, bool& changed) -> std::optional<FileRefusal> {
      // The bookmarks are kept as lines, so a line break in the name would split one entry in two.
      // It is refused before rename_bookmark alters the list.
      if (name.find_first_of("\r\n") != std::string::npos) {
        return FileRefusal{Refusal::bad_label, path};
      }
      changed = rename_bookmark(lines, path, name);
      if (!changed) return FileRefusal{Refusal::no_bookmark, path};
      return std::nullopt;
    };
  }
  edit_bookmarks(std::move(call.reply), source.bookmarks_file(), std::move(edit), tasks);
}

// This runs without a worker, because the source is used on the window's thread and reports the
// end through the callback. The id passed by reference lives only until this function returns,
// while the reply is kept alive by the callback.
void volume_command(CommandCall call, PlacesSource& source) {
  auto id = read_string_argument(call.args, call.name, "id");
  if (!id.ok()) return std::move(call.reply).reject(json_string(id.error()));
  // Any name other than the first two means eject, so a new volume command needs its own case here
  // as well as in the dispatch.
  const VolumeAction action = call.name == "mount_volume"     ? VolumeAction::mount
                              : call.name == "unmount_volume" ? VolumeAction::unmount
                                                              : VolumeAction::eject;
  auto reply = std::make_shared<CommandReply>(std::move(call.reply));
  source.act_on_volume(action, id.value(), [reply](std::optional<std::string> failure) {
    if (failure) return std::move(*reply).reject(json_string(*failure));
    std::move(*reply).resolve("null");
  });
}

}  // namespace

// The two bookmark lists are parallel: entry i of one belongs to entry i of the other.
std::string places_json(const SystemPlaces& places,
                        const std::vector<std::pair<std::string, std::string>>& bookmarks,
                        const std::vector<bool>& bookmark_exists) {
  std::string json = "{\"home\":" + place_json("Home", places.home) + ",\"folders\":[";
  // A flag, not the index, decides on the comma because entries can be skipped: with home "/h" and
  // folders "/h", "/h/Music", the second is the first one written and must have no comma before
  // it.
  bool first = true;
  for (const UserFolder& folder : places.user_folders) {
    // A user folder set to the home folder itself would show home twice. The paths are compared as
    // text, so "/h/" would not match "/h".
    if (folder.path == places.home) continue;
    if (!first) json += ',';
    first = false;
    json += "{\"kind\":" + json_string(folder.kind) +
            ",\"name\":" + json_string(get_file_name(folder.path)) +
            ",\"path\":" + json_string(folder.path) + "}";
  }
  json += "],\"root\":" + place_json("File System", "/") + ",\"bookmarks\":[";
  for (std::size_t i = 0; i < bookmarks.size(); ++i) {
    if (i > 0) json += ',';
    // A list of flags that is too short reads as false: with three bookmarks and two flags, the
    // third is reported as not existing.
    const bool exists = i < bookmark_exists.size() && bookmark_exists[i];
    json += "{\"name\":" + json_string(bookmarks[i].first) +
            ",\"path\":" + json_string(bookmarks[i].second) +
            ",\"exists\":" + (exists ? "true" : "false") + "}";
  }
  json += "],\"volumes\":[";
  for (std::size_t i = 0; i < places.volumes.size(); ++i) {
    const VolumePlace& volume = places.volumes[i];
    if (i > 0) json += ',';
    json += "{\"id\":" + json_string(volume.id) + ",\"name\":" + json_string(volume.name) +
            ",\"mount_path\":" + (volume.mount_path ? json_string(*volume.mount_path) : "null") +
            ",\"can_mount\":" + (volume.can_mount ? "true" : "false") +
            ",\"can_unmount\":" + (volume.can_unmount ? "true" : "false") +
            ",\"can_eject\":" + (volume.can_eject ? "true" : "false") + "}";
  }
  return json + "]}";
}

// The dispatch in with_place_commands spells out the same names and does not call this, so a new
// command must be added in both places.
bool is_place_command(std::string_view name) {
  return name == "list_places" || name == "add_bookmark" || name == "rename_bookmark" ||
         name == "remove_bookmark" || name == "mount_volume" || name == "unmount_volume" ||
         name == "eject_volume";
}

// The returned handler shares ownership of the source, which therefore lives at least as long as
// the handler.
CommandHandler with_place_commands(CommandHandler inner, std::shared_ptr<PlacesSource> places) {
  return
      [inner = std::move(inner), places = std::move(places)](CommandCall call, TaskSpawner& tasks) {
        if (call.name == "list_places") return list_places(std::move(call), *places, tasks);
        if (call.name == "add_bookmark" || call.name == "rename_bookmark" ||
            call.name == "remove_bookmark") {
          return bookmark_command(std::move(call), *places, tasks);
        }
        if (call.name == "mount_volume" || call.name == "unmount_volume" ||
            call.name == "eject_volume") {
          return volume_command(std::move(call), *places);
        }
        // Each branch above returns, so the call arrives here unmoved, its reply still unanswered.
        inner(std::move(call), tasks);
      };
}

}  // namespace tarnwick
