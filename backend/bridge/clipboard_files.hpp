// Files on the desktop's clipboard: the formats other file managers offer and read, the
// window-neutral clipboard a window layer implements, and the page's two clipboard commands.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.hpp"

namespace tarnwick {

/// The clipboard target of GNOME Files, Thunar, PCManFM and others: "copy" or "cut", then one
/// file address per line.
inline constexpr std::string_view kGnomeCopiedFilesTarget = "x-special/gnome-copied-files";
/// The standard list of addresses, one per line, each line ending in CR LF.
inline constexpr std::string_view kUriListTarget = "text/uri-list";

/// Files put on the clipboard, or read from it, and whether they were cut (to be moved).
struct ClipboardFiles {
  std::vector<std::string> paths;
  bool cut = false;
};

/// "file://" and the percent-encoded `path`.
std::string file_address(std::string_view path);
/// The path of a "file:" address of this computer ("file:///p", "file://localhost/p"), or
/// nothing for another scheme or host, or an address that does not decode (`local_path_of`).
std::optional<std::string> address_path(std::string_view address);

/// The text of the "x-special/gnome-copied-files" target: "copy" or "cut", then an address per
/// line, without a last line break.
std::string gnome_copied_files_text(const ClipboardFiles& files);
/// The text of the "text/uri-list" target.
std::string uri_list_text(const std::vector<std::string>& paths);
/// The plain text form: one path per line.
std::string plain_paths_text(const std::vector<std::string>& paths);

/// Reads the "x-special/gnome-copied-files" text; nothing when it names no file of this
/// computer or its first line is neither "copy" nor "cut".
std::optional<ClipboardFiles> read_gnome_copied_files(std::string_view text);
/// Reads a "text/uri-list" text (comment lines skipped); nothing when it names no file of this
/// computer.
std::optional<std::vector<std::string>> read_uri_list(std::string_view text);
/// Reads plain text as paths, one absolute path per line; nothing unless every line that is not
/// empty is one.
std::optional<std::vector<std::string>> read_plain_paths(std::string_view text);

/// The texts of the clipboard's targets, as a window layer found them (nothing: not offered).
struct ClipboardTexts {
  std::optional<std::string> gnome_copied_files;
  std::optional<std::string> uri_list;
  std::optional<std::string> plain;
};

/// The files the clipboard holds, read from the first target of gnome-copied-files, uri-list
/// and plain text that names files; nothing when none does.
std::optional<ClipboardFiles> files_from_clipboard(const ClipboardTexts& texts);

/// The desktop's clipboard as the commands use it; a window layer supplies the real one, used
/// on the window's thread only.
class FileClipboard {
 public:
  virtual ~FileClipboard() = default;
  /// Puts `files` on the clipboard in every format above.
  virtual void offer(ClipboardFiles files) = 0;
  /// Reads the clipboard's targets and calls `done` with their texts, later, on the window's
  /// thread.
  virtual void read(std::function<void(ClipboardTexts)> done) = 0;
};

/// The refusal of "read_clipboard_files" when the clipboard holds no files.
inline constexpr std::string_view kNoFilesOnClipboard = "The clipboard holds no files";

/// Whether `name` is a clipboard command: "set_clipboard_files" {paths, cut} and
/// "read_clipboard_files" {} (answered {paths, cut}).
bool is_clipboard_command(std::string_view name);

/// The command handler `inner` with the clipboard commands answered through `clipboard` on the
/// window's thread.
CommandHandler with_clipboard_commands(CommandHandler inner,
                                       std::shared_ptr<FileClipboard> clipboard);

}  // namespace tarnwick
