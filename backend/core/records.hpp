#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// What an entry is, for the page: a regular file, a directory, or anything else (a link
/// counts as what it finally points to).
enum class EntryKind { file, dir, unknown };

/// The page's name for a kind: "file", "dir" or "unknown".
std::string_view entry_kind_text(EntryKind kind);

/// One file-system entry as the page sees it.
struct FileData {
  std::string name;
  std::string full_path;
  EntryKind kind = EntryKind::unknown;
  bool is_dot_file = false;
};

/// A directory listing: the path as requested and its entries in reading order.
struct OpenDirReturn {
  std::string current_path;
  std::vector<FileData> file_data;
};

/// Appends {"name","full_path","file_type","is_dot_file"}, in that order.
void append_json(std::string& json, const FileData& record);

/// {"current_path","file_data"}, in that order, written without regrowing the text.
std::string to_json(const OpenDirReturn& listing);

/// The body of a search's "incoming-data" events, {"data":[...],"done":...}: every match so
/// far, kept as one growing JSON text so that an event costs no more than handing it over.
class PayloadText {
 public:
  PayloadText();

  /// Appends a match to "data".
  void add(const FileData& match);

  /// The size of the body once closed with `done`.
  std::size_t closed_size(bool done) const;

  /// The whole body with "done" set to `done`; valid until the next add() or closed().
  std::string_view closed(bool done);

 private:
  std::string text_;         // {"data":[ and the matches, then the closing while closed
  std::size_t open_length_;  // the length without the closing
};

}  // namespace tarnwick
