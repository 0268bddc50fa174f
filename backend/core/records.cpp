// Writing entry records for the page: the JSON form of a listing and the compact form of many
// records.
#include "core/records.hpp"

#include <charconv>

#include "util/base64.hpp"
#include "util/json.hpp"
#include "util/utf8.hpp"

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

template <class Number>
void append_digits(std::string& text, Number number) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  text.append(digits, written.ptr);
}

void append_number(std::string& text, std::size_t number) {
  if (!text.empty()) text += ',';
  append_digits(text, number);
}

// A number or null, after a comma unless it is the first of its list.
template <class Number>
void append_optional(std::string& text, bool first, const std::optional<Number>& number) {
  if (!first) text += ',';
  if (number) {
    append_digits(text, *number);
  } else {
    text += "null";
  }
}

void append_type_json(std::string& json, const ContentType& type) {
  json += R"({"mime":)";
  append_json_string(json, type.mime);
  json += R"(,"description":)";
  append_json_string(json, type.description);
  json += R"(,"kind":")";
  json += broad_kind_text(type.kind);
  json += R"("})";
}

// About the JSON size of a list of records: their texts plus the keys and punctuation. 72
// bytes cover the four first keys, the quotes, the kind, the boolean and the comma, 60 the
// details' keys and numbers, and a type its texts and 40 more; escapes may add a few more; a
// real path in base64 takes a third more than its bytes, and a link's mark 12.
std::size_t json_size_hint(const std::vector<FileData>& records) {
  std::size_t size = 2;
  for (const FileData& record : records) {
    size += record.name.size() + record.full_path.size() + 72 + 60;
    if (!record.path_bytes.empty()) size += record.path_bytes.size() / 3 * 4 + 28;
    if (record.is_link) size += 12;
    if (record.type != nullptr) {
      size += record.type->mime.size() + record.type->description.size() + 40;
    }
  }
  return size + size / 64;
}

// Appends ,"MEMBER":"BASE64 OF PATH".
void append_path_bytes(std::string& json, std::string_view member, std::string_view path) {
  json += ",\"";
  json += member;
  json += "\":\"";
  json += base64_encode(path);
  json += '"';
}

// The members a window's first listing may add after "file_data".
void append_start_members(std::string& json, const OpenDirReturn& listing) {
  if (!listing.focus.empty()) {
    json += R"(,"focus":)";
    append_json_string(json, listing.focus);
  }
  if (!listing.properties.empty()) {
    json += R"(,"properties":)";
    append_json_string(json, listing.properties);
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
  json += record.is_dot_file ? R"(","is_dot_file":true)" : R"(","is_dot_file":false)";
  if (!record.path_bytes.empty()) append_path_bytes(json, kFullPathBytesMember, record.path_bytes);
  json += R"(,"size":)";
  append_optional(json, true, record.size);
  json += R"(,"modified":)";
  append_optional(json, true, record.modified_ms);
  json += R"(,"type":)";
  if (record.type != nullptr) {
    append_type_json(json, *record.type);
  } else {
    json += "null";
  }
  if (record.is_link) json += R"(,"link":true)";
  json += '}';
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
  if (!is_valid_utf8(listing.current_path)) {
    append_path_bytes(json, kCurrentPathBytesMember, listing.current_path);
  }
  append_start_members(json, listing);
  json += '}';
  return json;
}

CompactRecords::CompactRecords() : text_(kCompactOpening) {}

std::size_t CompactRecords::text_size() const {
  // The keys and brackets that take() adds around the lists.
  constexpr std::size_t kClosingBytes =
      std::string_view(R"(],"kinds":"","parents":[],"runs":[],"paths":[],"sizes":[],)"
                       R"("modified":[],"types":[],"type_table":[]})")
          .size();
  return text_.size() + kinds_.size() + parents_.size() + runs_.size() + paths_.size() +
         (bytes_.empty() ? 0 : bytes_.size() + 11) + (links_.empty() ? 0 : links_.size() + 11) +
         sizes_.size() + modified_.size() + types_.size() + type_table_.size() + kClosingBytes;
}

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
  if (!record.path_bytes.empty()) {
    append_number(bytes_, count_);
    bytes_ += ",\"";
    bytes_ += base64_encode(record.path_bytes);
    bytes_ += '"';
  }
  if (record.is_link) append_number(links_, count_);
  append_optional(sizes_, count_ == 0, record.size);
  append_optional(modified_, count_ == 0, record.modified_ms);
  std::optional<std::size_t> type_index;
  if (record.type != nullptr) {
    const auto [found, added] = type_indexes_.try_emplace(record.type, type_indexes_.size());
    if (added) {
      if (!type_table_.empty()) type_table_ += ',';
      type_table_ += '[';
      append_json_string(type_table_, record.type->mime);
      type_table_ += ',';
      append_json_string(type_table_, record.type->description);
      type_table_ += ",\"";
      type_table_ += broad_kind_text(record.type->kind);
      type_table_ += "\"]";
    }
    type_index = found->second;
  }
  append_optional(types_, count_ == 0, type_index);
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
  text.reserve(text.size() + kinds_.size() + parents_.size() + runs_.size() + paths_.size() +
               bytes_.size() + links_.size() + sizes_.size() + modified_.size() + types_.size() +
               type_table_.size() + 128);
  text += R"(],"kinds":")";
  text += kinds_;
  text += R"(","parents":[)";
  text += parents_;
  text += R"(],"runs":[)";
  text += runs_;
  text += R"(],"paths":[)";
  text += paths_;
  // Only records whose path is not valid UTF-8 have real paths to carry; without any, the list
  // is left out, which readers take as empty.
  if (!bytes_.empty()) {
    text += R"(],"bytes":[)";
    text += bytes_;
  }
  // Likewise only links are marked.
  if (!links_.empty()) {
    text += R"(],"links":[)";
    text += links_;
  }
  text += R"(],"sizes":[)";
  text += sizes_;
  text += R"(],"modified":[)";
  text += modified_;
  text += R"(],"types":[)";
  text += types_;
  text += R"(],"type_table":[)";
  text += type_table_;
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
  if (!is_valid_utf8(listing.current_path)) {
    append_path_bytes(text, kCurrentPathBytesMember, listing.current_path);
  }
  append_start_members(text, listing);
  text += '}';
  return {std::move(text), ValueForm::compact_listing};
}

}  // namespace tarnwick
