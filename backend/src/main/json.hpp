#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace tarnwick {

/// The one JSON writer: compact output, standard escaping.
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

/// Writes a text as a JSON string.
inline void write_json_string(JsonWriter& writer, const std::string& text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

/// Compact JSON text of any record that has a write_json overload.
template <class Record>
std::string to_json(const Record& record) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  write_json(writer, record);
  return std::string(buffer.GetString(), buffer.GetSize());
}

/// The JSON string literal for a text.
std::string json_string(const std::string& text);

}  // namespace tarnwick
