#include "core/records.hpp"

#include "util/json.hpp"

namespace tarnwick {

namespace {

constexpr std::string_view kPayloadOpening = R"({"data":[)";
constexpr std::string_view kListClosing = R"(],"done":false})";
constexpr std::string_view kFinalClosing = R"(],"done":true})";

std::string_view payload_closing(bool done) {
  return done ? kFinalClosing : kListClosing;
}

// About the JSON size of a list of records: their texts plus the keys and punctuation. 72
// bytes cover the four keys, the quotes, the kind, the boolean and the comma; escapes may add
// a few more.
std::size_t json_size_hint(const std::vector<FileData>& records) {
  std::size_t size = 2;
  for (const FileData& record : records) {
    size += record.name.size() + record.full_path.size() + 72;
  }
  return size + size / 64;
}

}  // namespace

std::string_view entry_kind_text(EntryKind kind) {
  switch (kind) {
    case EntryKind::file:
      return "file";
    case EntryKind::dir:
      return "dir";
    case EntryKind::unknown:
      break;
  }
  return "unknown";
}

void append_json(std::string& json, const FileData& record) {
  json += R"({"name":)";
  append_json_string(json, record.name);
  json += R"(,"full_path":)";
  append_json_string(json, record.full_path);
  json += R"(,"file_type":")";
  json += entry_kind_text(record.kind);
  json += record.is_dot_file ? R"(","is_dot_file":true})" : R"(","is_dot_file":false})";
}

std::string to_json(const OpenDirReturn& listing) {
  std::string json;
  json.reserve(listing.current_path.size() + json_size_hint(listing.file_data) + 64);
  json += R"({"current_path":)";
  append_json_string(json, listing.current_path);
  json += R"(,"file_data":[)";
  for (std::size_t i = 0; i < listing.file_data.size(); ++i) {
    if (i > 0) json += ',';
    append_json(json, listing.file_data[i]);
  }
  json += "]}";
  return json;
}

PayloadText::PayloadText() : text_(kPayloadOpening), open_length_(text_.size()) {}

void PayloadText::add(const FileData& match) {
  text_.resize(open_length_);
  if (open_length_ > kPayloadOpening.size()) text_ += ',';
  append_json(text_, match);
  open_length_ = text_.size();
}

std::size_t PayloadText::closed_size(bool done) const {
  return open_length_ + payload_closing(done).size();
}

std::string_view PayloadText::closed(bool done) {
  text_.resize(open_length_);
  text_ += payload_closing(done);
  return text_;
}

}  // namespace tarnwick
