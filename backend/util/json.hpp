// Writing JSON string literals escaped as RapidJSON's writer does, and reading members of a parsed
// value by key.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// Appends `text` as a JSON string literal, escaped as RapidJSON's writer does: `"` and `\`
/// with a backslash, backspace, form feed, newline, carriage return and tab by their short
/// escapes, every other byte below 0x20 as \u00XX; all other bytes, invalid UTF-8 included,
/// unchanged.
void append_json_string(std::string& json, std::string_view text);

/// The JSON string literal for a text.
std::string json_string(std::string_view text);

/// The member `key` of a parsed value; null when the value is no object or has no such member
/// (of several with that key, the first).
const rapidjson::Value* find_member(const rapidjson::Value& object, std::string_view key);

/// The member `key` when there is one and it is a string.
std::optional<std::string_view> string_member(const rapidjson::Value& object, std::string_view key);

/// The member `key` when there is one and it is an unsigned 32-bit integer.
std::optional<std::uint32_t> uint32_member(const rapidjson::Value& object, std::string_view key);

}  // namespace tarnwick
