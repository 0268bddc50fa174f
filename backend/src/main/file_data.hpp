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

/// Writes {"name","full_path","file_type","is_dot_file"} in that order.
void write_json(JsonWriter& writer, const FileData& record);

/// Writes {"current_path","file_data"} in that order.
void write_json(JsonWriter& writer, const OpenDirReturn& record);

/// Writes {"data","done"} in that order.
void write_json(JsonWriter& writer, const Payload& record);

/// Writes {"data":[...],"done":...} from a list the caller keeps, without copying it.
void write_payload_json(JsonWriter& writer, const std::vector<FileData>& data, bool done);

}  // namespace tarnwick
