// Every script the bridge hands a page, each one call of a page runtime method with JSON
// arguments, and how a JSON value is written into one.
#include "bridge/page_scripts.hpp"

#include <array>
#include <cstring>

#include "util/json.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

namespace {

constexpr std::string_view kParseOpen = kQuotedParseOpen;
constexpr std::string_view kParseClose = kQuotedParseClose;

// U+2028 and U+2029 are line terminators in older script grammars, and JSON leaves them raw.
bool is_line_separator_at(std::string_view text, std::size_t i) {
  return text[i] == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
         (text[i + 2] == '\xA8' || text[i + 2] == '\xA9');
}

std::string_view separator_escape(std::string_view text, std::size_t i) {
  return text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
}

// Bytes that may need an escape inside a single-quoted script string; 0xE2 only starts one
// when a line separator follows.
constexpr std::array<bool, 256> kQuotedSpecial = [] {
  std::array<bool, 256> special{};
  for (const unsigned char c : {'\\', '\'', '\n', '\r', '\xE2'}) special[c] = true;
  return special;
}();

std::string_view quoted_escape(std::string_view text, std::size_t i) {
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
      return is_line_separator_at(text, i) ? separator_escape(text, i) : std::string_view();
  }
}

std::size_t escaped_source_length(std::string_view text, std::size_t i) {
  return is_line_separator_at(text, i) ? 3 : 1;
}

// Appends the text escaped for a single-quoted string, copying plain runs whole.
void append_single_quoted(std::string& script, std::string_view json) {
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (!kQuotedSpecial[static_cast<unsigned char>(json[i])]) continue;
    const std::string_view escape = quoted_escape(json, i);
    if (escape.empty()) continue;
    script.append(json.data() + plain_from, i - plain_from);
    script += escape;
    i += escaped_source_length(json, i) - 1;
    plain_from = i + 1;
  }
  script.append(json.data() + plain_from, json.size() - plain_from);
}

// Writes JSON text as a script expression: U+2028 and U+2029 escaped, nothing else changed.
void append_json_literal(std::string& script, std::string_view json) {
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const void* lead = std::memchr(json.data() + i, '\xE2', json.size() - i);
    if (lead == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const char*>(lead) - json.data());
    if (!is_line_separator_at(json, i)) continue;
    script.append(json.data() + plain_from, i - plain_from);
    script += separator_escape(json, i);
    i += 2;
    plain_from = i + 1;
  }
  script.append(json.data() + plain_from, json.size() - plain_from);
}

// Writes JSON text as a script expression in the form answer_value_form() picks for it.
void append_json_value(std::string& script, std::string_view json) {
  // WebKit runs nothing of a script that is not valid UTF-8, which would lose the answer or the
  // event. Such bytes can only sit inside the value's strings (a lone surrogate escape decodes
  // to them, and error texts echo such names), where U+FFFD keeps the JSON valid.
  if (!is_valid_utf8(json)) {
    const std::string valid = to_utf8_lossy(json);
    append_json_value(script, valid);
    return;
  }
  const char first = json.empty() ? '\0' : json.front();
  // Small values never need the length of the quoted form; large ones get it by one pass.
  const std::size_t quoted_length =
      json.size() > kLargeAnswerBytes && (first == '{' || first == '[') ? single_quoted_length(json)
                                                                        : 0;
  if (answer_value_form(json.size(), first, quoted_length) == AnswerValueForm::json_parse_call) {
    script.reserve(script.size() + quoted_length + kParseOpen.size() + kParseClose.size() + 64);
    script += kParseOpen;
    append_single_quoted(script, json);
    script += kParseClose;
  } else {
    append_json_literal(script, json);
  }
}

// The one builder of the scripts the bridge hands a page: each is one call of a method of the
// page runtime, `window['RUNTIME'].method(ARGUMENTS)`, its arguments JSON texts, numbers and
// values, appended in order into a text reserved once.
class ScriptBuilder {
 public:
  ScriptBuilder(const BridgeNames& names, RuntimeMethod method, std::size_t value_bytes = 0) {
    script_.reserve(value_bytes + 256);
    script_ += runtime_call_head(names, method);
  }
  // A separator before every argument but the first.
  void next() {
    if (!first_) script_ += ',';
    first_ = false;
  }
  ScriptBuilder& source(std::string_view text) {
    next();
    script_ += text;
    return *this;
  }
  ScriptBuilder& number(std::uint64_t value) { return source(std::to_string(value)); }
  ScriptBuilder& text(std::string_view text) { return source(json_string(text)); }
  ScriptBuilder& value(std::string_view json) {
    next();
    append_json_value(script_, json);
    return *this;
  }
  // A value in any form, followed for a compact one by the name of its form; returns the text
  // that the script, then the body of a function, takes as its argument `s`, for a compact value
  // too large to write into the script.
  std::optional<std::string> value(PageValue value) {
    if (value.form == ValueForm::json) {
      this->value(value.text);
      return std::nullopt;
    }
    // The text is used as it is; the same repair as for a value written into a script.
    if (!is_valid_utf8(value.text)) value.text = to_utf8_lossy(value.text);
    std::optional<std::string> argument;
    if (value.text.size() > kLargeAnswerBytes) {
      source(kTextArgumentParse);
      argument = std::move(value.text);
    } else {
      next();
      append_json_literal(script_, value.text);
    }
    text(compact_form_name(value.form));
    return argument;
  }
  std::string take() {
    script_ += ')';
    return std::move(script_);
  }

 private:
  std::string script_;
  bool first_ = true;
};

}  // namespace

std::string_view runtime_method_name(RuntimeMethod method) {
  switch (method) {
    case RuntimeMethod::answer:
      return "answer";
    case RuntimeMethod::event:
      return "event";
    case RuntimeMethod::piece:
      return "piece";
    case RuntimeMethod::listen:
      return "listen";
    case RuntimeMethod::unlisten:
      return "unlisten";
  }
  return {};
}

std::string runtime_call_head(const BridgeNames& names, RuntimeMethod method) {
  return "window['" + names.runtime + "']." + std::string(runtime_method_name(method)) + "(";
}

std::string_view compact_form_name(ValueForm form) {
  return form == ValueForm::compact_listing ? "listing" : "records";
}

AnswerValueForm answer_value_form(std::size_t json_length, char first_byte,
                                  std::size_t quoted_length) {
  if (json_length <= kLargeAnswerBytes || (first_byte != '{' && first_byte != '[')) {
    return AnswerValueForm::json_literal;
  }
  const std::size_t call_length = kParseOpen.size() + quoted_length + kParseClose.size();
  return call_length >= kParseCallLimitBytes ? AnswerValueForm::json_literal
                                             : AnswerValueForm::json_parse_call;
}

std::size_t single_quoted_length(std::string_view json) {
  std::size_t length = json.size();
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (!kQuotedSpecial[static_cast<unsigned char>(json[i])]) continue;
    const std::string_view escape = quoted_escape(json, i);
    if (escape.empty()) continue;
    const std::size_t source = escaped_source_length(json, i);
    length += escape.size() - source;
    i += source - 1;
  }
  return length;
}

std::string answer_script(const BridgeNames& names, std::uint32_t callback_id,
                          std::string_view json_value) {
  return ScriptBuilder(names, RuntimeMethod::answer, json_value.size())
      .number(callback_id)
      .value(json_value)
      .take();
}

PageScript answer_script(const BridgeNames& names, std::uint32_t callback_id, PageValue value) {
  const std::size_t bytes = value.text.size() <= kLargeAnswerBytes ? value.text.size() : 0;
  ScriptBuilder script(names, RuntimeMethod::answer, bytes);
  script.number(callback_id);
  std::optional<std::string> text = script.value(std::move(value));
  return {script.take(), std::move(text)};
}

std::string console_error_script(std::string_view json_value) {
  return "console.error(" + std::string(json_value) + ")";
}

std::string side_button_script(SideButton button) {
  return "window.dispatchEvent(new MouseEvent(\"mouseup\",{button:" +
         std::to_string(static_cast<int>(button)) + ",bubbles:true,cancelable:true}))";
}

std::string event_script(const BridgeNames& names, std::string_view event_json,
                         std::string_view window_label_json, std::string_view payload_json) {
  // A large payload as a literal takes the page's script parser many times longer than
  // JSON.parse takes for the same text, so it gets the same form as a large answer.
  return ScriptBuilder(names, RuntimeMethod::event, payload_json.size())
      .source(event_json)
      .source(window_label_json)
      .value(payload_json)
      .take();
}

PageScript piece_script(const BridgeNames& names, std::string_view event_json,
                        std::string_view window_label_json, const StreamPlace& place,
                        PageValue piece, std::string_view members) {
  std::string where = "{\"id\":" + std::to_string(place.stream) +
                      ",\"piece\":" + std::to_string(place.piece) +
                      ",\"last\":" + (place.last ? "true" : "false");
  if (!members.empty()) {
    // Always a literal: the place is one JSON object.
    where += ",\"members\":";
    append_json_literal(where,
                        is_valid_utf8(members) ? std::string(members) : to_utf8_lossy(members));
  }
  where += "}";
  const std::size_t bytes = piece.text.size() <= kLargeAnswerBytes ? piece.text.size() : 0;
  ScriptBuilder script(names, RuntimeMethod::piece, bytes + where.size());
  script.source(event_json).source(window_label_json).source(where);
  std::optional<std::string> text = script.value(std::move(piece));
  return {script.take(), std::move(text)};
}

std::string listen_script(const BridgeNames& names, const ListenerSpec& listener) {
  ScriptBuilder script(names, RuntimeMethod::listen);
  script.text(listener.event);
  if (listener.window_label) {
    script.text(*listener.window_label);
  } else {
    script.source("null");
  }
  return script.number(listener.event_id).number(listener.handler_id).take();
}

std::string unlisten_script(const BridgeNames& names, std::string_view event,
                            std::uint32_t event_id) {
  return ScriptBuilder(names, RuntimeMethod::unlisten).text(event).number(event_id).take();
}

std::string edit_request_script(std::string_view name) {
  const std::string function = "window['" + std::string(kEditFunction) + "']";
  return "(() => { const edit = " + function +
         "; return typeof edit === 'function' ? String(edit(" + json_string(name) +
         ")) : 'text'; })()";
}

}  // namespace tarnwick
