// The Trash as a place: finding the trash folders of this user, reading their items with their
// info files, and deleting items for good.
#include "core/trash_place.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <set>

#include "core/directory.hpp"
#include "core/listing.hpp"
#include "core/trash.hpp"
#include "util/json.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

namespace {

// The view returned points into the caller's text, so nothing is copied. Only the back loses "\r",
// which is where a CRLF line keeps it once the split at "\n" is done.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The number the `count` digits at `at` of `text` spell, or -1 when any is not a digit.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
  // The caller must make sure that `at + count` stays inside `text`, since nothing is checked
  // here; parse_deletion_date does so by its length test. "07" gives 0 * 10 + 0, then 0 * 10 + 7 =
  // 7.
  int number = 0;
  for (std::size_t index = at; index < at + count; ++index) {
    if (!std::isdigit(static_cast<unsigned char>(text[index]))) return -1;
    number = number * 10 + (text[index] - '0');
  }
  return number;
}

// Whether `path` is a real folder (not a link) of this user.
bool is_own_folder(const std::string& path) {
  struct stat status;
  // lstat looks at the last name itself, so a link to a folder fails S_ISDIR even when its target
  // belongs to this user.
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

// Reads an info file of at most 64 KiB, never through a link; nothing when it cannot be read.
std::optional<std::string> read_info_file(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting when a FIFO has the info file's name, and O_NOFOLLOW
  // makes it fail on a link.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return std::nullopt;
  struct stat status;
  // The kind is asked of the open descriptor rather than the path, so the answer holds for the
  // very file that is read below.
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::string text;
  char buffer[4096];
  // The size is tested before each read, so 16 full reads of 4096 bytes reach 65536 and end the
  // loop. End of file and a read error end it too, with the text gathered so far kept.
  for (ssize_t got; text.size() < 65536 && (got = read(file.get(), buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// A mountinfo field with its octal escapes ("\040" for a space) turned back into bytes.
std::string unescape_mount_field(std::string_view field) {
  std::string bytes;
  for (std::size_t at = 0; at < field.size(); ++at) {
    // The first digit may be at most 3 so that the value fits a byte: "\377" is 3 * 64 + 7 * 8 + 7
    // = 255. A backslash without three such digits after it is copied as it stands.
    if (field[at] == '\\' && at + 3 < field.size() && field[at + 1] >= '0' &&
        field[at + 1] <= '3' && field[at + 2] >= '0' && field[at + 2] <= '7' &&
        field[at + 3] >= '0' && field[at + 3] <= '7') {
      bytes.push_back(static_cast<char>((field[at + 1] - '0') * 64 + (field[at + 2] - '0') * 8 +
                                        (field[at + 3] - '0')));
      // Skips the three digits; the loop's own step then passes the backslash.
      at += 3;
    } else {
      bytes.push_back(field[at]);
    }
  }
  return bytes;
}

}  // namespace

// The result points into `places`, so it holds only while that vector lives unchanged. The folder
// is compared as plain text with "/files" added, so a path deeper inside a trashed folder matches
// nothing, and neither does another spelling of the same path.
const TrashPlace* place_holding(const std::string& trashed_path,
                                const std::vector<TrashPlace>& places) {
  const std::size_t slash = trashed_path.rfind('/');
  if (slash == std::string::npos || slash + 1 >= trashed_path.size()) return nullptr;
  const std::string folder = trashed_path.substr(0, slash);
  const std::string_view name = std::string_view(trashed_path).substr(slash + 1);
  // "TRASH/files/.." would pass the folder comparison below but name the trash folder itself, so
  // both dot names are refused first.
  if (name == "." || name == "..") return nullptr;
  for (const TrashPlace& place : places) {
    if (folder == place.path + "/files") return &place;
  }
  return nullptr;
}

std::optional<std::int64_t> parse_deletion_date(std::string_view text) {
  // The exact length is tested first, which makes the fixed indexes here and in digits_at valid.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const int year = digits_at(text, 0, 4);
  const int month = digits_at(text, 5, 2);
  const int day = digits_at(text, 8, 2);
  const int hour = digits_at(text, 11, 2);
  const int minute = digits_at(text, 14, 2);
  const int second = digits_at(text, 17, 2);
  // The lower bounds also catch the -1 that digits_at gives for a non-digit, which is why hour,
  // minute and second are compared with 0. Second 60 is let through for a leap second, and mktime
  // carries it into the next minute.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60) {
    return std::nullopt;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether summer time applied on that date, as the text
  // does not say.
  local.tm_isdst = -1;
  // mktime rewrites its argument, so the fields as asked are kept for the comparison. For 30
  // February 2024 it gives 1 March: day 1 is not 30, and the date is refused.
  std::tm asked = local;
  const std::time_t when = std::mktime(&local);
  // mktime moves a day that month does not have (31 April) into the next month: not a date.
  if (when == static_cast<std::time_t>(-1) || local.tm_mday != asked.tm_mday ||
      local.tm_mon != asked.tm_mon) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(when) * 1000;
}

TrashInfo parse_trash_info(std::string_view text) {
  TrashInfo info;
  bool in_group = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // The rest is cut off before the line is looked at, so each `continue` below still moves
    // forward. A last line without "\n" leaves nothing and ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.front() == '[') {
      // Any other group header switches reading off again, so a Path= in a later group is not
      // taken.
      in_group = line == "[Trash Info]";
      continue;
    }
    // The first "=" divides the line, so a value may itself contain "=".
    const std::size_t equals = line.find('=');
    if (!in_group || equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    if (key == "Path" && !info.path) {
      auto decoded = decode_trash_path(value);
      // A value refused here leaves `info.path` unset, so a later Path= line can still fill it. A
      // NUL inside would cut the path short in a system call.
      if (decoded && !decoded->empty() && decoded->find('\0') == std::string::npos) {
        info.path = std::move(decoded);
      }
    } else if (key == "DeletionDate" && !info.deleted_ms) {
      info.deleted_ms = parse_deletion_date(value);
    }
  }
  return info;
}

std::vector<TrashPlace> trash_places(const std::string& home_trash,
                                     const std::vector<std::string>& volume_tops) {
  std::vector<TrashPlace> places;
  std::set<std::string> seen;
  const auto add = [&](const std::string& path, const std::string& top) {
    // A path enters `seen` only after it passed the folder test, and the first to add it decides
    // its `top`. The home trash goes first, so it keeps its empty `top` even if a volume leads to
    // the same path.
    if (is_own_folder(path) && seen.insert(path).second) places.push_back({path, top});
  };
  add(home_trash, "");
  const std::string uid = std::to_string(geteuid());
  for (const std::string& top : volume_tops) {
    // For the root this avoids "//.Trash-1000" and gives "/.Trash-1000". `top` itself stays "/",
    // because an empty one would mean the home trash to list_trash_items.
    const std::string prefix = top == "/" ? "" : top;
    struct stat status;
    const std::string shared = prefix + "/.Trash";
    // Without the sticky bit, users who may write to the shared folder could rename or remove each
    // other's trash in it, so such a folder is passed over.
    if (lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX) != 0) {
      add(shared + "/" + uid, top);
    }
    add(prefix + "/.Trash-" + uid, top);
  }
  return places;
}

std::vector<std::string> mounted_volume_tops() {
  std::vector<std::string> tops;
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    // ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER
    std::vector<std::string_view> fields;
    // The fields are views into `line` and valid only until the next getline. Splitting at spaces
    // works because a space inside a mount point is written as "\040".
    std::string_view rest = line;
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      fields.push_back(rest.substr(0, space));
      rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    if (fields.size() < 5) continue;
    std::string_view type;
    // The number of optional fields varies, so the type is found as the field after the lone "-"
    // and not at a fixed index.
    for (std::size_t at = 5; at + 1 < fields.size(); ++at) {
      if (fields[at] == "-") {
        type = fields[at + 1];
        break;
      }
    }
    if (type == "autofs" || type == "proc" || type == "sysfs") continue;
    tops.push_back(unescape_mount_field(fields[4]));
  }
  return tops;
}

std::vector<TrashPlace> current_trash_places() {
  // Everything is looked up anew on each call, so a volume mounted since the last one is included.
  return trash_places(home_trash_path(), mounted_volume_tops());
}

std::vector<TrashItem> list_trash_items(const std::vector<TrashPlace>& places) {
  std::vector<TrashItem> items;
  for (const TrashPlace& place : places) {
    auto listed = open_dir(place.path + "/files");
    if (!listed.ok()) continue;
    OpenDirReturn listing = std::move(listed).value();
    for (FileData& record : listing.file_data) {
      // `path_bytes`, when set, is preferred, since the name must match the info file's name on
      // disk byte for byte.
      const std::string& path = record.path_bytes.empty() ? record.full_path : record.path_bytes;
      const std::string name = path.substr(path.rfind('/') + 1);
      TrashItem item;
      if (auto text = read_info_file(place.path + "/info/" + name + ".trashinfo")) {
        TrashInfo info = parse_trash_info(*text);
        item.deleted_ms = info.deleted_ms;
        // An absolute path is taken as it is, a relative one is joined to the volume's top. In the
        // home trash, whose `top` is empty, a relative path has no base and the item stays without
        // an origin.
        if (info.path && info.path->front() == '/') {
          item.original_path = std::move(info.path);
        } else if (info.path && !place.top.empty()) {
          item.original_path = join_path(place.top, *info.path);
        }
      }
      // The move comes last because `path` refers into `record`.
      item.record = std::move(record);
      items.push_back(std::move(item));
    }
  }
  return items;
}

std::uint64_t count_trash_items(const std::vector<TrashPlace>& places) {
  std::uint64_t count = 0;
  for (const TrashPlace& place : places) {
    // Only files/ is counted and no info file is read, which makes this cheaper than listing. A
    // folder that cannot be counted adds nothing.
    if (auto counted = count_entries(place.path + "/files")) count += counted->entries;
  }
  return count;
}

std::string trash_item_json(const TrashItem& item) {
  std::string json;
  append_json(json, item.record);
  json.pop_back();  // the record's closing brace
  json += ",\"original_path\":";
  json += item.original_path ? json_string(to_utf8_lossy(*item.original_path)) : "null";
  json += ",\"deleted\":";
  json += item.deleted_ms ? std::to_string(*item.deleted_ms) : "null";
  json += '}';
  return json;
}

bool delete_trash_item(const std::string& trashed_path, const std::vector<TrashPlace>& places,
                       std::vector<EntryFailure>& failures) {
  const TrashPlace* place = place_holding(trashed_path, places);
  if (place == nullptr) {
    failures.push_back({trashed_path, FileRefusal{Refusal::not_in_trash, trashed_path}});
    return false;
  }
  // The item goes before its info file: if deleting fails, the info file stays and still tells
  // where the item came from.
  if (!delete_entry(trashed_path, failures)) return false;
  const std::string name = trashed_path.substr(trashed_path.rfind('/') + 1);
  const std::string info = place->path + "/info/" + name + ".trashinfo";
  // A missing info file is no failure. Another error is added to `failures`, yet the result stays
  // true because the item itself is gone.
  if (unlink(info.c_str()) != 0 && errno != ENOENT) {
    failures.push_back({info, OsError{Operation::remove, info, errno}});
  }
  return true;
}

// Gives names only, without records or info files. The list is complete before the caller acts on
// it, so deleting the items cannot disturb the reading.
std::vector<std::string> trash_item_paths(const std::vector<TrashPlace>& places) {
  std::vector<std::string> paths;
  for (const TrashPlace& place : places) {
    const std::string files = place.path + "/files";
    auto opened = Directory::open_path(files);
    if (!opened.ok()) continue;
    Directory directory = std::move(opened).value();
    DirectoryEntry entry;
    for (int failure = 0; directory.read(entry, failure) == DirectoryRead::entry;) {
      paths.push_back(files + "/" + std::string(entry.name));
    }
  }
  return paths;
}

void remove_orphan_trash_info(const std::vector<TrashPlace>& places) {
  constexpr std::string_view kSuffix = ".trashinfo";
  for (const TrashPlace& place : places) {
    const std::string info = place.path + "/info";
    auto opened = Directory::open_path(info);
    if (!opened.ok()) continue;
    Directory directory = std::move(opened).value();
    // Names are gathered first and removed after the loop, so that the folder does not change
    // while it is being read.
    std::vector<std::string> orphans;
    DirectoryEntry entry;
    for (int failure = 0; directory.read(entry, failure) == DirectoryRead::entry;) {
      const std::string_view name = entry.name;
      // A name that is only ".trashinfo" has no item name before the suffix and is skipped.
      // "a.txt.trashinfo" stands for the item "a.txt".
      if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) {
        continue;
      }
      const std::string item =
          place.path + "/files/" + std::string(name.substr(0, name.size() - kSuffix.size()));
      struct stat status;
      // Only ENOENT proves that the item is gone; after any other error the info file is kept.
      // lstat makes a trashed link count as present even when its target is missing.
      if (lstat(item.c_str(), &status) != 0 && errno == ENOENT) orphans.emplace_back(name);
    }
    for (const std::string& name : orphans) unlink((info + "/" + name).c_str());
  }
}

}  // namespace tarnwick
