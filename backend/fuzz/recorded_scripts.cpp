#include "fuzz/recorded_scripts.hpp"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include <rapidjson/document.h>

#include "bridge/page_scripts.hpp"

namespace tarnwick::fuzzing {

namespace {

constexpr std::string_view kAnswerStart =
    "(()=>{if(Object.prototype.hasOwnProperty.call(window,\"_";
constexpr std::string_view kConsoleErrorStart = "console.error(";
constexpr std::string_view kListenStart = "(()=>{if(!Object.prototype.hasOwnProperty.call(window,'";
constexpr std::string_view kUnlistenStart = "(()=>{const table=window['";
constexpr std::string_view kParseOpen = "JSON.parse('";
constexpr std::string_view kParseClose = "')";

// The text between `head` and `tail`, when the script is exactly head + text + tail.
std::optional<std::string_view> between(std::string_view script, std::string_view head,
                                        std::string_view tail) {
  if (script.size() < head.size() + tail.size() || !script.starts_with(head) ||
      !script.ends_with(tail)) {
    return std::nullopt;
  }
  return script.substr(head.size(), script.size() - head.size() - tail.size());
}

// Undoes the single-quoted escaping of a JSON.parse argument; nothing for a quote left bare,
// which would end the string early, or for an escape the writer never makes.
std::optional<std::string> unquote(std::string_view quoted) {
  std::string text;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\'') return std::nullopt;
    if (quoted[i] != '\\') {
      text += quoted[i];
      continue;
    }
    const std::string_view rest = quoted.substr(i + 1);
    if (rest.starts_with("u2028") || rest.starts_with("u2029")) {
      text += rest[4] == '8' ? "\xE2\x80\xA8" : "\xE2\x80\xA9";
      i += 5;
    } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '\'')) {
      text += rest[0];
      ++i;
    } else if (!rest.empty() && (rest[0] == 'n' || rest[0] == 'r')) {
      text += rest[0] == 'n' ? '\n' : '\r';
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return text;
}

// A call as a recording page writes it, "((s)=>{BODY})(TEXT)", split into the body and the
// text; any other script is its own source, without a text. Nothing for a call that is not one.
std::optional<std::pair<std::string, std::optional<std::string>>> split_call(
    const std::string& script) {
  constexpr std::string_view kCallOpen = "((s)=>{";
  constexpr std::string_view kCallMiddle = "})(";
  if (!script.starts_with(kCallOpen)) return std::pair{script, std::optional<std::string>()};
  const std::size_t middle = script.rfind(kCallMiddle);
  if (middle == std::string::npos || middle < kCallOpen.size() || !script.ends_with(")")) {
    return std::nullopt;
  }
  const std::string literal =
      script.substr(middle + kCallMiddle.size(), script.size() - middle - kCallMiddle.size() - 1);
  rapidjson::Document parsed;
  parsed.Parse(literal.data(), literal.size());
  if (parsed.HasParseError() || !parsed.IsString()) return std::nullopt;
  return std::pair{
      script.substr(kCallOpen.size(), middle - kCallOpen.size()),
      std::optional<std::string>(std::string(parsed.GetString(), parsed.GetStringLength()))};
}

// A compact value as the value reader's call, `window['READER']("FORM",VALUE)`: its form and
// VALUE as written.
std::optional<std::pair<ValueForm, std::string>> read_compact_call(const BridgeNames& names,
                                                                   std::string_view call) {
  const std::string head = "window['" + names.value_reader + "'](";
  for (const auto& [form, name] : {std::pair{ValueForm::compact_listing, "\"listing\","},
                                   std::pair{ValueForm::compact_records, "\"records\","}}) {
    if (const auto value = between(call, head + name, ")")) {
      return std::pair{form, std::string(*value)};
    }
  }
  return std::nullopt;
}

RecordedScript read_answer(const BridgeNames& names, const std::string& script) {
  const auto call = split_call(script);
  if (!call) return {};
  const auto& [source, text] = *call;
  if (!source.starts_with(kAnswerStart)) return {};
  const std::string_view digits_and_rest = std::string_view(source).substr(kAnswerStart.size());
  std::uint32_t id = 0;
  const auto [end, failure] =
      std::from_chars(digits_and_rest.data(), digits_and_rest.data() + digits_and_rest.size(), id);
  if (failure != std::errc() || end == digits_and_rest.data()) return {};

  // answer_script(id, "") is the script's head and tail with nothing between them.
  const std::string empty = answer_script(id, "");
  const std::size_t split = empty.find("\"](") + 3;
  const auto middle = between(source, std::string_view(empty).substr(0, split),
                              std::string_view(empty).substr(split));
  if (!middle) return {};
  PageValue value{std::string(*middle), ValueForm::json};
  if (const auto compact = read_compact_call(names, *middle)) {
    value = {compact->second, compact->first};
    if (text) {
      if (value.text != "JSON.parse(s)") return {};
      value.text = *text;
    }
  } else if (const auto quoted = between(*middle, kParseOpen, kParseClose)) {
    auto unquoted = unquote(*quoted);
    if (!unquoted) return {};
    value.text = std::move(*unquoted);
  }
  const PageScript written = answer_script(names, id, value);
  if (written.source != source || written.text != text) return {};
  RecordedScript read{ScriptKind::answer, id, std::move(value.text), {}};
  read.form = value.form;
  return read;
}

// The number after `key` in `text`, and the rest after it.
std::optional<std::uint64_t> number_after(std::string_view& text, std::string_view key) {
  if (!text.starts_with(key)) return std::nullopt;
  text.remove_prefix(key.size());
  std::uint64_t number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (failure != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

constexpr std::string_view kPlaceStart = ",stream:{id:";

// A piece's place and the members its payloads carry (the empty text for none), read from the
// script's end, which starts at `at`: ",stream:{id:N,piece:M,last:B}})}})()" or
// ",stream:{id:N,piece:M,last:B,members:{...}}})}})()".
std::optional<std::pair<StreamPlace, std::string>> read_place(std::string_view script,
                                                              std::size_t at) {
  std::string_view rest = script.substr(at);
  StreamPlace place;
  const auto stream = number_after(rest, kPlaceStart);
  const auto piece = stream ? number_after(rest, ",piece:") : std::nullopt;
  if (!piece) return std::nullopt;
  place.stream = *stream;
  place.piece = *piece;
  if (rest.starts_with(",last:true")) {
    place.last = true;
    rest.remove_prefix(std::string_view(",last:true").size());
  } else if (rest.starts_with(",last:false")) {
    rest.remove_prefix(std::string_view(",last:false").size());
  } else {
    return std::nullopt;
  }
  constexpr std::string_view kTail = "}})}})()";
  if (const auto members = between(rest, ",members:", kTail)) {
    return std::pair{place, std::string(*members)};
  }
  return std::pair{place, std::string()};
}

// A piece script, evaluated or called with its text; the event name and label are those of a
// search, the only sender of pieces. The place's opening may also stand inside the records or
// the members, so each one is tried until writing what it gives back makes the same script.
RecordedScript read_piece(const BridgeNames& names, const std::string& script) {
  const auto call = split_call(script);
  if (!call) return {};
  const auto& [source, text] = *call;
  constexpr std::string_view kEvent = "\"incoming-data\"";
  constexpr std::string_view kRecordsHead = "\"records\",";
  for (std::size_t at = source.find(kPlaceStart); at != std::string::npos;
       at = source.find(kPlaceStart, at + 1)) {
    const auto place_and_members = read_place(source, at);
    if (!place_and_members) continue;
    const auto& [place, members] = *place_and_members;
    std::string value;
    if (text) {
      value = *text;
    } else {
      // The records' literal sits between the reader's call and the place.
      const std::size_t from = source.find(kRecordsHead);
      if (from == std::string::npos || at < from + kRecordsHead.size() + 1) continue;
      value = source.substr(from + kRecordsHead.size(), at - 1 - from - kRecordsHead.size());
    }
    const PageScript written =
        piece_script(names, kEvent, "null", place, {value, ValueForm::compact_records}, members);
    if (written.source != source || written.text != text) continue;
    RecordedScript read{ScriptKind::piece, 0, std::move(value), {}};
    read.place = place;
    read.form = ValueForm::compact_records;
    return read;
  }
  return {};
}

RecordedScript read_event(const BridgeNames& names, const std::string& script) {
  const std::string empty = event_script(names, "", "", "");
  const std::string_view event_key = ",windowLabel:";
  const std::string_view label_key = ",payload:";
  const std::string head = empty.substr(0, empty.find(event_key));
  const std::string tail = empty.substr(empty.find(label_key) + label_key.size());
  const auto middle = between(script, head, tail);
  if (!middle) return {};
  // Only valid event names are emitted, and they hold no "," to confuse these searches.
  const std::size_t label_at = middle->find(event_key);
  const std::size_t payload_at = middle->find(label_key, label_at);
  if (label_at == std::string_view::npos || payload_at == std::string_view::npos) return {};
  const std::string_view event = middle->substr(0, label_at);
  const std::string_view label =
      middle->substr(label_at + event_key.size(), payload_at - label_at - event_key.size());
  std::string payload(middle->substr(payload_at + label_key.size()));
  if (event_script(names, event, label, payload) != script) return {};
  return {ScriptKind::event, 0, std::move(payload), {}};
}

}  // namespace

RecordedScript read_script(const BridgeNames& names, const std::string& script) {
  RecordedScript read;
  // A call is told apart by its body, not by the text it passes.
  const auto call = split_call(script);
  const std::string_view source = call ? std::string_view(call->first) : std::string_view(script);
  if (source.starts_with(kAnswerStart)) {
    read = read_answer(names, script);
  } else if (const auto argument = between(script, kConsoleErrorStart, ")")) {
    read = {ScriptKind::console_error, 0, std::string(*argument), {}};
  } else if (script.starts_with(kListenStart)) {
    read.kind = ScriptKind::listen;
  } else if (script.starts_with(kUnlistenStart)) {
    read.kind = ScriptKind::unlisten;
  } else if (source.find(kPlaceStart) != std::string_view::npos) {
    read = read_piece(names, script);
  } else {
    read = read_event(names, script);
  }
  read.script = script;
  return read;
}

}  // namespace tarnwick::fuzzing
