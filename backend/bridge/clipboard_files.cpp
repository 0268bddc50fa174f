// The clipboard's file formats and the page's clipboard commands.
#include "bridge/clipboard_files.hpp"

#include "core/command_arguments.hpp"
#include "core/file_address.hpp"
#include "util/json.hpp"
#include "util/percent.hpp"

namespace tarnwick {

namespace {

// The lines of `text`, split at LF with any CR before it dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. "a\r\n\nb\n" gives "a", "" and "b": an
  // empty line inside is kept, a final LF adds none, and an empty text gives no lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // Must come before the prefix is removed: `npos + 1` wraps to 0, which would remove nothing
    // and loop forever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The paths of the addresses among `lines`; nothing when one is not a file of this computer.
std::optional<std::vector<std::string>> paths_of(const std::vector<std::string_view>& lines) {
  std::vector<std::string> paths;
  for (const std::string_view line : lines) {
    // Blank lines and "#" comments are skipped; testing for empty first keeps `front()` defined.
    if (line.empty() || line.front() == '#') continue;
    auto path = address_path(line);
    // One address that is not a local file discards the whole list, so a caller never acts on part
    // of a selection.
    if (!path) return std::nullopt;
    paths.push_back(std::move(*path));
  }
  // A list of nothing but comments or blank lines counts as no files, which lets
  // `files_from_clipboard` try the next target.
  if (paths.empty()) return std::nullopt;
  return paths;
}

void set_files(CommandCall& call, FileClipboard& clipboard) {
  auto paths = read_path_list(call.args, call.name, "paths");
  if (!paths.ok()) return std::move(call.reply).reject(json_string(paths.error()));
  bool cut = false;
  // `cut` may be left out and then means false, but a value of another type, null included, is
  // refused. Nothing is offered until both arguments have passed.
  if (const rapidjson::Value* value = find_member(call.args, "cut")) {
    if (!value->IsBool()) {
      return std::move(call.reply)
          .reject(json_string(argument_error_text(
              call.name, "cut",
              "invalid type: " + describe_json_value(*value) + ", expected a boolean")));
    }
    cut = value->GetBool();
  }
  clipboard.offer({std::move(paths).value(), cut});
  std::move(call.reply).resolve("null");
}

void read_files(CommandCall call, FileClipboard& clipboard) {
  // The answer comes later, after this function has returned, so the callback must own the reply.
  // `std::function` needs a copyable callable, and the shared pointer makes the lambda one without
  // copying the reply itself.
  auto reply = std::make_shared<CommandReply>(std::move(call.reply));
  clipboard.read([reply](ClipboardTexts texts) {
    auto files = files_from_clipboard(texts);
    if (!files) return std::move(*reply).reject(json_string(kNoFilesOnClipboard));
    std::string paths = "[";
    for (const std::string& path : files->paths) {
      // A length above 1 means a path already follows the "[", so the comma goes between entries
      // only. Even an empty path adds its two quotes.
      if (paths.size() > 1) paths += ',';
      paths += json_string(path);
    }
    std::move(*reply).resolve("{\"paths\":" + paths +
                              "],\"cut\":" + (files->cut ? "true" : "false") + "}");
  });
}

}  // namespace

std::string file_address(std::string_view path) {
  return "file://" + percent_encoded_path(path);
}

std::optional<std::string> address_path(std::string_view address) {
  return local_path_of(address);
}

std::string gnome_copied_files_text(const ClipboardFiles& files) {
  std::string text = files.cut ? "cut" : "copy";
  for (const std::string& path : files.paths) text += "\n" + file_address(path);
  return text;
}

std::string uri_list_text(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += file_address(path) + "\r\n";
  return text;
}

std::string plain_paths_text(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    if (!text.empty()) text += '\n';
    text += path;
  }
  return text;
}

std::optional<ClipboardFiles> read_gnome_copied_files(std::string_view text) {
  auto lines = lines_of(text);
  // An empty text has no lines, so that is tested before `front()` is used.
  if (lines.empty() || (lines.front() != "copy" && lines.front() != "cut")) return std::nullopt;
  // Read before the erase, after which the front line is the first address.
  const bool cut = lines.front() == "cut";
  lines.erase(lines.begin());
  auto paths = paths_of(lines);
  if (!paths) return std::nullopt;
  return ClipboardFiles{std::move(*paths), cut};
}

std::optional<std::vector<std::string>> read_uri_list(std::string_view text) {
  return paths_of(lines_of(text));
}

std::optional<std::vector<std::string>> read_plain_paths(std::string_view text) {
  std::vector<std::string> paths;
  for (const std::string_view line : lines_of(text)) {
    if (line.empty()) continue;
    // Any line that is not an absolute path refuses the whole text, so ordinary prose on the
    // clipboard is not taken for files. Unlike in a URI list, "#" starts no comment here.
    if (absolute_path_problem(line)) return std::nullopt;
    paths.emplace_back(line);
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

// The GNOME target goes first because it is the only one that records a cut; files found through
// the other two always count as copied. A target that is offered but names no usable files falls
// through to the next.
std::optional<ClipboardFiles> files_from_clipboard(const ClipboardTexts& texts) {
  if (texts.gnome_copied_files) {
    if (auto files = read_gnome_copied_files(*texts.gnome_copied_files)) return files;
  }
  if (texts.uri_list) {
    if (auto paths = read_uri_list(*texts.uri_list)) return ClipboardFiles{std::move(*paths)};
  }
  if (texts.plain) {
    if (auto paths = read_plain_paths(*texts.plain)) return ClipboardFiles{std::move(*paths)};
  }
  return std::nullopt;
}

bool is_clipboard_command(std::string_view name) {
  return name == "set_clipboard_files" || name == "read_clipboard_files";
}

CommandHandler with_clipboard_commands(CommandHandler inner,
                                       std::shared_ptr<FileClipboard> clipboard) {
  // The returned handler shares ownership of `clipboard`, keeping it alive as long as any copy of
  // the handler exists.
  return [inner = std::move(inner), clipboard = std::move(clipboard)](CommandCall call,
                                                                      TaskSpawner& tasks) {
    // `set_files` finishes before returning and can borrow the call, while `read_files` takes it
    // over because its answer is given later. Every other name goes to `inner` untouched.
    if (call.name == "set_clipboard_files") return set_files(call, *clipboard);
    if (call.name == "read_clipboard_files") return read_files(std::move(call), *clipboard);
    inner(std::move(call), tasks);
  };
}

}  // namespace tarnwick
