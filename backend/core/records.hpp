// The records the page receives for entries and listings, and the JSON and compact forms in which
// they are sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/content_types.hpp"

namespace tarnwick {

/// What an entry is, for the page: a regular file, a directory, or anything else (a link
/// counts as what it finally points to).
enum class EntryKind { file, dir, unknown };

/// The page's name for a kind: "file", "dir" or "unknown".
std::string_view entry_kind_text(EntryKind kind);

/// One file-system entry as the page sees it: the four members every record has, then its
/// details, each null where it could not be read (a link's are its target's).
struct FileData {
  std::string name;
  std::string full_path;
  EntryKind kind = EntryKind::unknown;
  bool is_dot_file = false;
  /// The entry's real path when `full_path` cannot spell it (a path that is not valid UTF-8,
  /// shown as "ERROR" or with U+FFFD); empty when `full_path` is the path.
  std::string path_bytes{};
  std::optional<std::uint64_t> size = std::nullopt;        // bytes
  std::optional<std::int64_t> modified_ms = std::nullopt;  // milliseconds since 1970-01-01 UTC
  const ContentType* type = nullptr;  // interned; none when the entry's kind is unknown
  /// The entry itself is a symbolic link: its kind and details are those of what it leads to.
  bool is_link = false;
};

/// Why the folder a window was asked to start in could not be shown: the path as given and
/// the text of the failure.
struct StartFailure {
  std::string path;
  std::string text;
};

/// A directory listing: the path as requested and its entries in reading order. A window's
/// first listing may also name the entry to put the focus on (a file given on the command
/// line) and the start folder that could not be shown in its place.
struct OpenDirReturn {
  std::string current_path;
  std::vector<FileData> file_data;
  std::string focus;                          // empty: none
  std::string properties;                     // the entry whose Properties to show; empty: none
  std::optional<StartFailure> start_failure;  // written only when set
};

/// The JSON member that carries, in base64, the real path of a record whose path is not valid
/// UTF-8; commands take it back under the argument keys kPathBytesKey and kFullPathBytesKey.
inline constexpr std::string_view kFullPathBytesMember = "full_path_bytes";

/// The same for a listing's own path.
inline constexpr std::string_view kCurrentPathBytesMember = "current_path_bytes";

/// Appends {"name","full_path","file_type","is_dot_file"}, in that order; then
/// "full_path_bytes" (the real path in base64) when the record has `path_bytes`; then
/// "size","modified","type": "size" and "modified" (milliseconds since 1970) numbers or null,
/// "type" null or {"mime","description","kind"}; then "link":true for a symbolic link.
void append_json(std::string& json, const FileData& record);

/// {"current_path","file_data"}, in that order, written without regrowing the text; then
/// "current_path_bytes" (the path in base64) when `current_path` is not valid UTF-8, and
/// "focus", "properties" and "start_failure" ({"path","error"}) when they are set.
std::string to_json(const OpenDirReturn& listing);

/// How the text of a value for the page is written. Each compact form is JSON text that the
/// page's bridge expands into exactly the value the plain JSON would give: the same keys in the
/// same order, the same texts.
enum class ValueForm {
  json,             // the value's plain JSON
  compact_listing,  // an OpenDirReturn whose "file_data" is in the records' compact form
  compact_records,  // a list of FileData in the records' compact form
};

/// A value on its way to the page: its text and the form the text is written in.
struct PageValue {
  std::string text;
  ValueForm form = ValueForm::json;
};

/// Listings whose plain JSON would be longer than this many bytes go in the compact form, which
/// is about a fifth of the size and reaches the page several times sooner.
inline constexpr std::size_t kCompactListingBytes = 10240;

/// Writes records in their compact form, one JSON object:
/// {"names":[...],"kinds":"...","parents":[...],"runs":[...],"paths":[...],"bytes":[...],
/// "sizes":[...],"modified":[...],"types":[...],"type_table":[...]}. "names" holds each record's
/// name; "kinds" one letter per record, f, d or u for "file", "dir" or "unknown", in upper case
/// when `is_dot_file` is true; "runs" pairs of numbers, a parent's index in "parents" and how many
/// records in a row have a full path made of that parent text and their name; "paths" pairs of
/// a record's index and its full path, for records whose full path does not end in their name;
/// "bytes" pairs of a record's index and its "full_path_bytes", for records that have one (left
/// out when none has); "links" the indexes of the records that are symbolic links (left out when
/// none is);
/// "sizes" and "modified" one number or null per record; "types" one index into "type_table"
/// or null per record; "type_table" each distinct type once, as [mime, description, kind].
/// The page expands every record's type into one shared object per distinct type.
class CompactRecords {
 public:
  CompactRecords();

  /// Appends a record.
  void add(const FileData& record);

  /// How many records wait to be taken.
  std::size_t size() const { return count_; }

  /// About how long the text of the records waiting to be taken is (the runs not yet closed
  /// aside).
  std::size_t text_size() const;

  /// The records added since the last take, in the compact form; the writer starts afresh.
  std::string take();

 private:
  std::size_t parent_index(std::string_view parent);

  std::string text_;  // the opening and the names so far
  std::string kinds_;
  std::string parents_;  // the parents' JSON strings, comma-separated
  std::unordered_map<std::string, std::size_t> parent_indexes_;
  std::string last_parent_;
  std::size_t last_parent_index_ = 0;
  std::string runs_;  // the finished runs, comma-separated
  std::size_t run_length_ = 0;
  std::string paths_;
  std::string bytes_;
  std::string links_;     // the indexes, comma-separated
  std::string sizes_;     // the numbers, comma-separated
  std::string modified_;  // the numbers, comma-separated
  std::string types_;     // the indexes into the type table, comma-separated
  std::string type_table_;
  std::unordered_map<const ContentType*, std::size_t> type_indexes_;
  std::size_t count_ = 0;
};

/// A listing for the page: its plain JSON up to kCompactListingBytes, the compact form above.
PageValue listing_value(const OpenDirReturn& listing);

}  // namespace tarnwick
