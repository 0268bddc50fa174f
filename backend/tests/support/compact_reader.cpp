// Reading records back from their compact form, as the page expands them, so that tests can compare
// them with the records written.
#include "tests/support/compact_reader.hpp"

#include <rapidjson/document.h>

#include <string>

#include "util/base64.hpp"

namespace tarnwick::testing {

namespace {

// Passes the length along, so text with a NUL inside stays whole. The value must be a string,
// which rapidjson asserts.
std::string text_of(const rapidjson::Value& value) {
  return std::string(value.GetString(), value.GetStringLength());
}

// The broad kind named by its text, if any.
std::optional<BroadKind> broad_kind_named(std::string_view text) {
  // Relies on the kinds being numbered from 0 without gaps and on `unknown` being the last: one
  // declared after it would not be found here.
  for (int kind = 0; kind <= static_cast<int>(BroadKind::unknown); ++kind) {
    if (broad_kind_text(static_cast<BroadKind>(kind)) == text) return static_cast<BroadKind>(kind);
  }
  return std::nullopt;
}

// Reads the details of `records` from the lists "sizes", "modified", "types" and the table
// "type_table"; false when they do not add up.
bool read_details(const rapidjson::Value& compact, std::vector<FileData>& records) {
  const auto list = [&](const char* key) -> const rapidjson::Value* {
    const auto found = compact.FindMember(key);
    if (found == compact.MemberEnd() || !found->value.IsArray()) return nullptr;
    return &found->value;
  };
  const rapidjson::Value* sizes = list("sizes");
  const rapidjson::Value* modified = list("modified");
  const rapidjson::Value* types = list("types");
  const rapidjson::Value* table = list("type_table");
  // The three lists need one entry per record before the loop below indexes them by record number.
  // The table is exempt, as records may share its rows.
  if (sizes == nullptr || modified == nullptr || types == nullptr || table == nullptr ||
      sizes->Size() != records.size() || modified->Size() != records.size() ||
      types->Size() != records.size()) {
    return false;
  }
  std::vector<const ContentType*> interned;
  for (const rapidjson::Value& row : table->GetArray()) {
    if (!row.IsArray() || row.Size() != 3 || !row[0].IsString() || !row[1].IsString() ||
        !row[2].IsString()) {
      return false;
    }
    const auto kind = broad_kind_named(text_of(row[2]));
    if (!kind) return false;
    // A row holds MIME type, description and broad kind. The description takes no part in the
    // interning and is only compared with the interned type's own. The address kept here ends up
    // in the records, so the type has to outlive `interned`.
    const ContentType& type = intern_content_type(text_of(row[0]), *kind);
    if (type.description != text_of(row[1])) return false;
    interned.push_back(&type);
  }
  for (rapidjson::SizeType i = 0; i < records.size(); ++i) {
    const rapidjson::Value &size = (*sizes)[i], &time = (*modified)[i], &type = (*types)[i];
    // Null leaves the field as a fresh record has it; a value of another shape fails the whole
    // reading.
    if (size.IsUint64()) {
      records[i].size = size.GetUint64();
    } else if (!size.IsNull()) {
      return false;
    }
    if (time.IsInt64()) {
      records[i].modified_ms = time.GetInt64();
    } else if (!time.IsNull()) {
      return false;
    }
    // An index past the table fails too: with two rows, 2 is not below the size and is not null
    // either.
    if (type.IsUint() && type.GetUint() < interned.size()) {
      records[i].type = interned[type.GetUint()];
    } else if (!type.IsNull()) {
      return false;
    }
  }
  return true;
}

std::optional<std::vector<FileData>> read_records(const rapidjson::Value& compact) {
  if (!compact.IsObject()) return std::nullopt;
  const auto member = [&](const char* key) -> const rapidjson::Value* {
    const auto found = compact.FindMember(key);
    return found == compact.MemberEnd() ? nullptr : &found->value;
  };
  const rapidjson::Value* names = member("names");
  const rapidjson::Value* kinds = member("kinds");
  const rapidjson::Value* parents = member("parents");
  const rapidjson::Value* runs = member("runs");
  const rapidjson::Value* paths = member("paths");
  // The null checks stand before each dereference. Runs and paths are flat lists of pairs, so an
  // odd size is refused and `run + 1` and `i + 1` below stay in range.
  if (names == nullptr || !names->IsArray() || kinds == nullptr || !kinds->IsString() ||
      parents == nullptr || !parents->IsArray() || runs == nullptr || !runs->IsArray() ||
      runs->Size() % 2 != 0 || paths == nullptr || !paths->IsArray() || paths->Size() % 2 != 0 ||
      kinds->GetStringLength() != names->Size()) {
    return std::nullopt;
  }
  const std::string letters = text_of(*kinds);
  std::vector<FileData> records;
  // Each run is a parent's index and the number of following names it covers. With parents "/a/"
  // and "/b/", the runs 0, 2, 1, 1 put the first two names in "/a/" and the third in "/b/".
  for (rapidjson::SizeType run = 0; run < runs->Size(); run += 2) {
    const rapidjson::Value& parent = (*runs)[run];
    const rapidjson::Value& length = (*runs)[run + 1];
    if (!parent.IsUint() || parent.GetUint() >= parents->Size() || !length.IsUint() ||
        records.size() + length.GetUint() > names->Size()) {
      return std::nullopt;
    }
    const std::string parent_text = text_of((*parents)[parent.GetUint()]);
    for (unsigned i = 0; i < length.GetUint(); ++i) {
      const std::size_t at = records.size();
      const char letter = letters[at];
      FileData record;
      record.name = text_of((*names)[static_cast<rapidjson::SizeType>(at)]);
      // No slash is added, so the parent's text has to bring its own: "/home/ann/" and "docs" give
      // "/home/ann/docs".
      record.full_path = parent_text + record.name;
      // Setting this bit turns an ASCII capital into its small letter, 'D' (0x44) into 'd' (0x64),
      // so both cases name the same kind.
      switch (letter | 0x20) {
        case 'f':
          record.kind = EntryKind::file;
          break;
        case 'd':
          record.kind = EntryKind::dir;
          break;
        case 'u':
          record.kind = EntryKind::unknown;
          break;
        default:
          return std::nullopt;
      }
      // The letter's case carries the dot-file mark: capitals sort before 'a', so 'D' is a hidden
      // folder and 'd' an ordinary one.
      record.is_dot_file = letter < 'a';
      records.push_back(std::move(record));
    }
  }
  // The check in the loop stops runs that are too long; this one catches runs that leave names
  // over.
  if (records.size() != names->Size()) return std::nullopt;
  // Has to follow the runs, since the indexes point at records already built. The path given here
  // replaces the joined one, and the last wins if an index comes twice.
  for (rapidjson::SizeType i = 0; i < paths->Size(); i += 2) {
    const rapidjson::Value& index = (*paths)[i];
    if (!index.IsUint() || index.GetUint() >= records.size() || !(*paths)[i + 1].IsString()) {
      return std::nullopt;
    }
    records[index.GetUint()].full_path = text_of((*paths)[i + 1]);
  }
  // Older writers sent no "bytes"; the page's reader takes that as none.
  if (const rapidjson::Value* bytes = member("bytes"); bytes != nullptr) {
    if (!bytes->IsArray() || bytes->Size() % 2 != 0) return std::nullopt;
    for (rapidjson::SizeType i = 0; i < bytes->Size(); i += 2) {
      const rapidjson::Value& index = (*bytes)[i];
      if (!index.IsUint() || index.GetUint() >= records.size() || !(*bytes)[i + 1].IsString()) {
        return std::nullopt;
      }
      auto path = base64_decode(text_of((*bytes)[i + 1]));
      if (!path) return std::nullopt;
      records[index.GetUint()].path_bytes = std::move(*path);
    }
  }
  // Only links are marked; no "links" means none is.
  if (const rapidjson::Value* links = member("links"); links != nullptr) {
    if (!links->IsArray()) return std::nullopt;
    for (const rapidjson::Value& index : links->GetArray()) {
      if (!index.IsUint() || index.GetUint() >= records.size()) return std::nullopt;
      records[index.GetUint()].is_link = true;
    }
  }
  // The detail lists are measured against the number of records, so this waits until all of them
  // exist.
  if (!read_details(compact, records)) return std::nullopt;
  return records;
}

}  // namespace

std::optional<std::vector<FileData>> read_compact_records(std::string_view text) {
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  if (document.HasParseError()) return std::nullopt;
  return read_records(document);
}

std::optional<OpenDirReturn> read_compact_listing(std::string_view text) {
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  if (document.HasParseError() || !document.IsObject()) return std::nullopt;
  const auto path = document.FindMember("current_path");
  const auto data = document.FindMember("file_data");
  if (path == document.MemberEnd() || !path->value.IsString() || data == document.MemberEnd()) {
    return std::nullopt;
  }
  auto records = read_records(data->value);
  if (!records) return std::nullopt;
  // The listing's own real path, when sent, must be the bytes of "current_path".
  const auto bytes = document.FindMember("current_path_bytes");
  // A failed decode gives an empty optional, which equals no string, so bad Base64 is refused by
  // the same comparison.
  if (bytes != document.MemberEnd() &&
      (!bytes->value.IsString() || base64_decode(text_of(bytes->value)) != text_of(path->value))) {
    return std::nullopt;
  }
  OpenDirReturn listing;
  listing.current_path = text_of(path->value);
  listing.file_data = std::move(*records);
  return listing;
}

}  // namespace tarnwick::testing
