#pragma once

#include <rapidjson/writer.h>

#include <string>

namespace tarnwick {

/// A RapidJSON output stream that appends straight to a std::string, so a large answer is
/// written once into the text that is sent instead of being copied out of a buffer.
class StringOutput {
 public:
  using Ch = char;
  explicit StringOutput(std::string& text) : text_(text) {}
  void Put(char c) { text_.push_back(c); }
  void Flush() {}
  /// Appends a run of bytes at once.
  void append(const char* bytes, std::size_t length) { text_.append(bytes, length); }

 private:
  std::string& text_;
};

/// The one JSON writer: compact output, standard escaping.
using JsonWriter = rapidjson::Writer<StringOutput>;

}  // namespace tarnwick

// Copies each run of characters that need no escape in one piece; the writer then escapes
// the one character that stopped the run and calls this again until the string is done. Names and
// paths are mostly plain, so a listing's JSON is written at about the speed of copying it.
template <>
inline bool tarnwick::JsonWriter::ScanWriteUnescapedString(rapidjson::StringStream& input,
                                                           std::size_t length) {
  const char* const start = input.src_;
  const char* const end = input.head_ + length;
  const char* at = start;
  while (at < end) {
    const auto c = static_cast<unsigned char>(*at);
    if (c < 0x20 || c == '"' || c == '\\') break;
    ++at;
  }
  os_->append(start, static_cast<std::size_t>(at - start));
  input.src_ = at;
  return at < end;  // false once the whole string is written
}

namespace tarnwick {

/// Writes a text as a JSON string.
inline void write_json_string(JsonWriter& writer, const std::string& text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

/// A guess of a record's JSON size, so the text is written without regrowing; records without a
/// better guess start small.
template <class Record>
std::size_t json_size_hint(const Record&) {
  return 256;
}

/// Compact JSON text of any record that has a write_json overload.
template <class Record>
std::string to_json(const Record& record) {
  std::string text;
  text.reserve(json_size_hint(record));
  StringOutput output(text);
  JsonWriter writer(output);
  write_json(writer, record);
  return text;
}

/// The JSON string literal for a text.
std::string json_string(const std::string& text);

}  // namespace tarnwick
