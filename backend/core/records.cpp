#include "core/records.hpp"

#include "util/json.hpp"

namespace tarnwick {

namespace {

constexpr std::string_view kCompactOpening = R"({"names":[)";

// The letter of a record's kind in the compact form, upper case for a dot file.
char kind_letter(const FileData& record) {
  const char letter = record.kind == EntryKind::file  ? 'f'
                      : record.kind == EntryKind::dir ? 'd'
                                                      : 'u';
  return record.is_dot_file ? static_cast<char>(letter - 'a' + 'A') : letter;
}

void append_number(std::string& text, std::size_t number) {
  if (!text.empty()) text += ',';
  text += std::to_string(number);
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

// The members a window's first listing may add after "file_data".
void append_start_members(std::string& json, const OpenDirReturn& listing) {
  if (!listing.focus.empty()) {
    json += R"(,"focus":)";
    append_json_string(json, listing.focus);
  }
  if (listing.start_failure) {
    json += R"(,"start_failure":{"path":)";
    append_json_string(json, listing.start_failure->path);
    json += R"(,"error":)";
    append_json_string(json, listing.start_failure->text);
    json += '}';
  }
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
  json += ']';
  append_start_members(json, listing);
  json += '}';
  return json;
}

CompactRecords::CompactRecords() : text_(kCompactOpening) {}

void CompactRecords::add(const FileData& record) {
  if (count_ > 0) text_ += ',';
  append_json_string(text_, record.name);
  kinds_ += kind_letter(record);
  // Every record the program makes has a full path ending in its name; any other is spelled out.
  const bool ends_in_name = std::string_view(record.full_path).ends_with(record.name);
  const std::string_view parent = ends_in_name
                                      ? std::string_view(record.full_path)
                                            .substr(0, record.full_path.size() - record.name.size())
                                      : std::string_view();
  const std::size_t index = parent_index(parent);
  if (run_length_ > 0 && index != last_parent_index_) {
    append_number(runs_, last_parent_index_);
    append_number(runs_, run_length_);
    run_length_ = 0;
  }
  last_parent_index_ = index;
  ++run_length_;
  if (!ends_in_name) {
    append_number(paths_, count_);
    paths_ += ',';
    append_json_string(paths_, record.full_path);
  }
  ++count_;
}

std::size_t CompactRecords::parent_index(std::string_view parent) {
  // Records of one folder come in a row, so the last parent is nearly always the one.
  if (count_ > 0 && parent == last_parent_) return last_parent_index_;
  last_parent_ = parent;
  const auto [found, added] = parent_indexes_.try_emplace(last_parent_, parent_indexes_.size());
  if (added) {
    if (!parents_.empty()) parents_ += ',';
    append_json_string(parents_, parent);
  }
  return found->second;
}

std::string CompactRecords::take() {
  if (run_length_ > 0) {
    append_number(runs_, last_parent_index_);
    append_number(runs_, run_length_);
  }
  std::string text = std::move(text_);
  text.reserve(text.size() + kinds_.size() + parents_.size() + runs_.size() + paths_.size() + 64);
  text += R"(],"kinds":")";
  text += kinds_;
  text += R"(","parents":[)";
  text += parents_;
  text += R"(],"runs":[)";
  text += runs_;
  text += R"(],"paths":[)";
  text += paths_;
  text += "]}";
  *this = CompactRecords();
  return text;
}

PageValue listing_value(const OpenDirReturn& listing) {
  if (json_size_hint(listing.file_data) <= kCompactListingBytes) {
    return {to_json(listing), ValueForm::json};
  }
  CompactRecords records;
  for (const FileData& record : listing.file_data) records.add(record);
  std::string text = R"({"current_path":)";
  append_json_string(text, listing.current_path);
  text += R"(,"file_data":)";
  text += records.take();
  append_start_members(text, listing);
  text += '}';
  return {std::move(text), ValueForm::compact_listing};
}

}  // namespace tarnwick
