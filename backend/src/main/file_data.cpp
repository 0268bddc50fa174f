/*
 * Turns file entries, listings and event bodies into JSON text, with size guesses that let the
 * text be reserved up front. The larger records write their entries through the FileData overload
 * on the same writer, which places the commas.
 */
#include "main/file_data.hpp"

namespace tarnwick {

std::string json_string(const std::string& text) {
  std::string json;
  // The 2 is for the quotes; escapes can still make the string grow.
  json.reserve(text.size() + 2);
  StringOutput output(json);
  JsonWriter writer(output);
  write_json_string(writer, text);
  return json;
}

std::size_t json_size_hint(const std::vector<FileData>& records) {
  // 64 bytes cover the four keys, the quotes and the boolean; escapes may add a few more.
  std::size_t size = 2;
  for (const FileData& record : records) {
    size += record.name.size() + record.full_path.size() + record.file_type.size() + 64;
  }
  // Adds a 64th as slack for escapes. One record with 29 bytes of text gives 2 + 29 + 64 = 95,
  // plus 1, so 96.
  return size + size / 64;
}

void write_json(JsonWriter& writer, const FileData& record) {
  writer.StartObject();
  writer.Key("name");
  write_json_string(writer, record.name);
  writer.Key("full_path");
  write_json_string(writer, record.full_path);
  writer.Key("file_type");
  write_json_string(writer, record.file_type);
  writer.Key("is_dot_file");
  writer.Bool(record.is_dot_file);
  writer.EndObject();
}

void write_json(JsonWriter& writer, const OpenDirReturn& record) {
  writer.StartObject();
  writer.Key("current_path");
  write_json_string(writer, record.current_path);
  writer.Key("file_data");
  writer.StartArray();
  for (const FileData& entry : record.file_data) write_json(writer, entry);
  writer.EndArray();
  writer.EndObject();
}

// SearchEvents assembles this same shape by hand from text pieces, so a change to the keys or
// their order belongs in both places.
void write_payload_json(JsonWriter& writer, const std::vector<FileData>& data, bool done) {
  writer.StartObject();
  writer.Key("data");
  writer.StartArray();
  for (const FileData& entry : data) write_json(writer, entry);
  writer.EndArray();
  writer.Key("done");
  writer.Bool(done);
  writer.EndObject();
}

void write_json(JsonWriter& writer, const Payload& record) {
  write_payload_json(writer, record.data, record.done);
}

}  // namespace tarnwick
