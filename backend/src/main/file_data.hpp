#pragma once

#include <string>
#include <vector>

#include "main/json.hpp"

namespace tarnwick {

/// One file-system entry as the page sees it.
struct FileData {
  std::string name;
  std::string full_path;
  std::string file_type;  // "file", "dir" or "unknown"
  bool is_dot_file = false;
};

/// A directory listing: the path as requested and its entries in reading order.
struct OpenDirReturn {
  std::string current_path;
  std::vector<FileData> file_data;
};

/// The body of an "incoming-data" event: every match so far, and whether the search ended.
struct Payload {
  std::vector<FileData> data;
  bool done = false;
};

/// About the JSON size of a list of records: their texts plus the keys and punctuation.
std::size_t json_size_hint(const std::vector<FileData>& records);

/// The JSON size guess of a listing.
inline std::size_t json_size_hint(const OpenDirReturn& record) {
  return record.current_path.size() + json_size_hint(record.file_data) + 64;
}

/// The JSON size guess of an event body.
inline std::size_t json_size_hint(const Payload& record) {
  return json_size_hint(record.data) + 64;
}

/// Writes {"name","full_path","file_type","is_dot_file"} in that order.
void write_json(JsonWriter& writer, const FileData& record);

/// Writes {"current_path","file_data"} in that order.
void write_json(JsonWriter& writer, const OpenDirReturn& record);

/// Writes {"data","done"} in that order.
void write_json(JsonWriter& writer, const Payload& record);

/// Writes {"data":[...],"done":...} from a list the caller keeps, without copying it.
void write_payload_json(JsonWriter& writer, const std::vector<FileData>& data, bool done);

}  // namespace tarnwick
