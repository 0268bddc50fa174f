#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

/// Answer values whose JSON text is longer than this many bytes go through JSON.parse.
inline constexpr std::size_t kLargeAnswerBytes = 10240;
/// A JSON.parse call this long as text (2^30 - 2 bytes) or longer falls back to a literal.
inline constexpr std::size_t kParseCallLimitBytes = (std::size_t{1} << 30) - 2;

/// How an answer value is written into its script.
enum class AnswerValueForm { json_literal, json_parse_call };

/// Picks the form for a JSON text of `json_length` bytes beginning with `first_byte`, whose
/// single-quoted escaped form is `quoted_length` bytes long (without the quotes).
AnswerValueForm answer_value_form(std::size_t json_length, char first_byte,
                                  std::size_t quoted_length);

/// How long the JSON text becomes inside a single-quoted script string.
std::size_t single_quoted_length(std::string_view json);

/// Writes JSON text as a script expression: U+2028 and U+2029 escaped, nothing else changed.
void append_json_literal(std::string& script, std::string_view json);

/// Writes JSON text as a script expression in the form answer_value_form() picks for it, invalid
/// UTF-8 replaced by U+FFFD.
void append_json_value(std::string& script, std::string_view json);

/// The script that calls the page's callback "_<callback_id>" with `json_value` (invalid UTF-8
/// replaced by U+FFFD), or warns on the page console when no such callback exists (the page
/// was reloaded meanwhile). Invalid
/// UTF-8 in the value becomes U+FFFD.
std::string answer_script(std::uint32_t callback_id, std::string_view json_value);

}  // namespace tarnwick
