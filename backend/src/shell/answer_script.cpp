/*
 * Builds the script that hands a command's JSON answer to the page's callback. answer_script
 * measures the value, lets answer_value_form choose between a plain literal and a JSON.parse call,
 * then wraps the escaped text in a check that the callback exists. Both forms escape the two
 * Unicode line separators; the quoted form also escapes backslashes, single quotes and line
 * breaks.
 */
#include "shell/answer_script.hpp"

namespace tarnwick {

namespace {

constexpr std::string_view kParseOpen = "JSON.parse('";
constexpr std::string_view kParseClose = "')";

// U+2028 and U+2029 are line terminators in older script grammars, and JSON leaves them raw.
bool is_line_separator_at(std::string_view text, std::size_t i) {
  // In UTF-8 the two are E2 80 A8 and E2 80 A9. The length check comes before the later bytes are
  // read, so a sequence cut off at the end counts as ordinary bytes.
  return text[i] == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
         (text[i + 2] == '\xA8' || text[i + 2] == '\xA9');
}

// How a byte (or the separator starting at it) is written inside a single-quoted string.
std::string_view quoted_escape(std::string_view text, std::size_t i) {
  // Doubling the backslash lets JSON's own escapes survive the script string: JSON.parse must
  // still receive \n as two characters. An empty result means the byte is copied as it is.
  switch (text[i]) {
    case '\\':
      return "\\\\";
    case '\'':
      return "\\'";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      break;
  }
  if (is_line_separator_at(text, i)) return text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
  return {};
}

std::size_t escaped_source_length(std::string_view text, std::size_t i) {
  return is_line_separator_at(text, i) ? 3 : 1;
}

void append_single_quoted(std::string& script, std::string_view json) {
  for (std::size_t i = 0; i < json.size();) {
    const std::string_view escape = quoted_escape(json, i);
    if (escape.empty()) {
      script += json[i++];
    } else {
      script += escape;
      i += escaped_source_length(json, i);
    }
  }
}

}  // namespace

AnswerValueForm answer_value_form(std::size_t json_length, char first_byte,
                                  std::size_t quoted_length) {
  // The limit itself still counts as small: 10240 bytes stay a literal, while 10241 bytes
  // beginning with '{' can become a call. Strings, numbers and null stay literals at any size.
  if (json_length <= kLargeAnswerBytes || (first_byte != '{' && first_byte != '[')) {
    return AnswerValueForm::json_literal;
  }
  const std::size_t call_length = kParseOpen.size() + quoted_length + kParseClose.size();
  return call_length >= kParseCallLimitBytes ? AnswerValueForm::json_literal
                                             : AnswerValueForm::json_parse_call;
}

// Must step through the text exactly as append_single_quoted does, or the limit is checked against
// the wrong length. {"a":"it's"} is 12 bytes and gives 13, for the escaped quote.
std::size_t single_quoted_length(std::string_view json) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < json.size();) {
    const std::string_view escape = quoted_escape(json, i);
    length += escape.empty() ? 1 : escape.size();
    i += escape.empty() ? 1 : escaped_source_length(json, i);
  }
  return length;
}

void append_json_literal(std::string& script, std::string_view json) {
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (is_line_separator_at(json, i)) {
      script.append(json.substr(plain_from, i - plain_from));
      // In valid JSON a raw separator can only stand inside a string, where this escape means the
      // same character.
      script += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // With the loop's own increment this passes all three bytes of the separator, and the next
      // plain run starts right after them.
      i += 2;
      plain_from = i + 1;
    }
  }
  script.append(json.substr(plain_from));
}

std::string answer_script(std::uint32_t callback_id, std::string_view json_value) {
  const std::string name = "_" + std::to_string(callback_id);
  // A small value is a literal whatever its quoted length, so the measuring pass is skipped and 0
  // is passed instead.
  const bool large = json_value.size() > kLargeAnswerBytes;
  const AnswerValueForm form =
      answer_value_form(json_value.size(), json_value.empty() ? '\0' : json_value.front(),
                        large ? single_quoted_length(json_value) : 0);

  std::string script;
  script.reserve(json_value.size() + json_value.size() / 16 + 256);
  script += "(()=>{if(Object.prototype.hasOwnProperty.call(window,\"";
  script += name;
  script += "\")){window[\"";
  script += name;
  script += "\"](";
  if (form == AnswerValueForm::json_parse_call) {
    script += kParseOpen;
    append_single_quoted(script, json_value);
    script += kParseClose;
  } else {
    append_json_literal(script, json_value);
  }
  script += ")}else{console.warn(\"no callback with id ";
  script += std::to_string(callback_id);
  script += " exists; the page was probably reloaded while its command was still running\")}})()";
  return script;
}

}  // namespace tarnwick
