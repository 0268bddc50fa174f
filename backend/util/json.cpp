// Writing JSON string literals escaped as RapidJSON's writer does, and reading members of a parsed
// value by key.
#include "util/json.hpp"

#include <array>

namespace tarnwick {

namespace {

// For each byte, the letter after the backslash that escapes it, or 0 when it is written as it
// is; 'u' stands for \u00XX.
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> escapes{};
  for (int byte = 0; byte < 0x20; ++byte) escapes[byte] = 'u';
  escapes['\b'] = 'b';
  escapes['\f'] = 'f';
  escapes['\n'] = 'n';
  escapes['\r'] = 'r';
  escapes['\t'] = 't';
  escapes['"'] = '"';
  escapes['\\'] = '\\';
  return escapes;
}();

char escape_of(char byte) {
  return kEscapes[static_cast<unsigned char>(byte)];
}

}  // namespace

void append_json_string(std::string& json, std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  json += '"';
  // Names and paths are mostly plain: each run that needs no escape is copied in one piece.
  std::size_t plain_from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char escape = escape_of(text[at]);
    if (escape == 0) continue;
    json.append(text.data() + plain_from, at - plain_from);
    plain_from = at + 1;
    json += '\\';
    json += escape;
    if (escape == 'u') {
      const auto byte = static_cast<unsigned char>(text[at]);
      json += "00";
      json += kHexDigits[byte >> 4];
      json += kHexDigits[byte & 0xF];
    }
  }
  json.append(text.data() + plain_from, text.size() - plain_from);
  json += '"';
}

std::string json_string(std::string_view text) {
  std::string json;
  json.reserve(text.size() + 2);
  append_json_string(json, text);
  return json;
}

const rapidjson::Value* find_member(const rapidjson::Value& object, std::string_view key) {
  if (!object.IsObject()) return nullptr;
  const rapidjson::Value name(
      rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size())));
  const auto member = object.FindMember(name);
  return member == object.MemberEnd() ? nullptr : &member->value;
}

std::optional<std::string_view> string_member(const rapidjson::Value& object,
                                              std::string_view key) {
  const rapidjson::Value* member = find_member(object, key);
  if (member == nullptr || !member->IsString()) return std::nullopt;
  return std::string_view(member->GetString(), member->GetStringLength());
}

std::optional<std::uint32_t> uint32_member(const rapidjson::Value& object, std::string_view key) {
  const rapidjson::Value* member = find_member(object, key);
  if (member == nullptr || !member->IsUint()) return std::nullopt;
  return member->GetUint();
}

}  // namespace tarnwick
