// Reads the scripts a recording page was given back into what they carry: each is a call of a
// page runtime method, told apart by the head the writer itself makes (runtime_call_head), with
// arguments read as JSON texts, or a console error. A script counts as read only when writing
// what was read gives back exactly the same script.
#include "fuzz/recorded_scripts.hpp"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bridge/page_scripts.hpp"

namespace tarnwick::fuzzing {

namespace {

constexpr std::string_view kConsoleErrorStart = "console.error(";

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

// One argument of a runtime call: its text as written, and the JSON text it stands for (the
// same, but for a JSON.parse('...') call or the function's text argument).
struct Argument {
  std::string written;
  std::string json;
};

// The length of the JSON value at the start of `text`, read up to its end and no further.
std::optional<std::size_t> json_value_length(const std::string& text, std::size_t from) {
  rapidjson::StringStream stream(text.c_str() + from);
  rapidjson::BaseReaderHandler<> ignore;
  rapidjson::Reader reader;
  if (reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, ignore).IsError()) {
    return std::nullopt;
  }
  return stream.Tell();
}

// The arguments of a call between its head and its closing parenthesis.
std::optional<std::vector<Argument>> read_arguments(const std::string& arguments,
                                                    const std::optional<std::string>& text) {
  std::vector<Argument> read;
  for (std::size_t at = 0; at < arguments.size();) {
    if (!read.empty()) {
      if (arguments[at] != ',') return std::nullopt;
      ++at;
    }
    const std::string_view rest = std::string_view(arguments).substr(at);
    if (rest.starts_with(kTextArgumentParse)) {
      if (!text) return std::nullopt;
      read.push_back({std::string(kTextArgumentParse), *text});
      at += kTextArgumentParse.size();
    } else if (rest.starts_with(kQuotedParseOpen)) {
      std::size_t end = kQuotedParseOpen.size();
      while (end < rest.size() && rest[end] != '\'') end += rest[end] == '\\' ? 2 : 1;
      if (end >= rest.size() || !rest.substr(end).starts_with(kQuotedParseClose)) {
        return std::nullopt;
      }
      auto json = unquote(rest.substr(kQuotedParseOpen.size(), end - kQuotedParseOpen.size()));
      if (!json) return std::nullopt;
      const std::size_t length = end + kQuotedParseClose.size();
      read.push_back({std::string(rest.substr(0, length)), std::move(*json)});
      at += length;
    } else {
      const auto length = json_value_length(arguments, at);
      if (!length || *length == 0) return std::nullopt;
      std::string written = arguments.substr(at, *length);
      read.push_back({written, written});
      at += *length;
    }
  }
  return read;
}

std::optional<rapidjson::Document> parse(std::string_view json) {
  rapidjson::Document document;
  document.Parse(json.data(), json.size());
  if (document.HasParseError()) return std::nullopt;
  return document;
}

std::optional<ValueForm> form_named(std::string_view json) {
  for (const ValueForm form : {ValueForm::compact_listing, ValueForm::compact_records}) {
    if (json == "\"" + std::string(compact_form_name(form)) + "\"") return form;
  }
  return std::nullopt;
}

// The value an answer or a piece carries: the argument, with the form its next argument names.
std::optional<PageValue> value_of(const std::vector<Argument>& arguments, std::size_t at) {
  if (arguments.size() == at + 1) {
    const Argument& value = arguments[at];
    // A plain value is the JSON text written, the one inside JSON.parse('...') unquoted.
    return PageValue{value.json, ValueForm::json};
  }
  if (arguments.size() != at + 2) return std::nullopt;
  const auto form = form_named(arguments[at + 1].json);
  if (!form) return std::nullopt;
  return PageValue{arguments[at].json, *form};
}

RecordedScript read_answer(const BridgeNames& names, const std::vector<Argument>& arguments,
                           const std::string& source, const std::optional<std::string>& text) {
  if (arguments.size() < 2) return {};
  std::uint32_t id = 0;
  const std::string& digits = arguments[0].written;
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (failure != std::errc() || end != digits.data() + digits.size()) return {};
  auto value = value_of(arguments, 1);
  if (!value) return {};
  const PageScript written = answer_script(names, id, *value);
  if (written.source != source || written.text != text) return {};
  RecordedScript read{ScriptKind::answer, id, std::move(value->text), {}};
  read.form = value->form;
  return read;
}

RecordedScript read_event(const BridgeNames& names, const std::vector<Argument>& arguments,
                          const std::string& source, const std::optional<std::string>& text) {
  if (arguments.size() != 3 || text) return {};
  if (event_script(names, arguments[0].written, arguments[1].written, arguments[2].json) !=
      source) {
    return {};
  }
  return {ScriptKind::event, 0, arguments[2].json, {}};
}

// A piece's place, {"id", "piece", "last"} with "members" when the stream has them, and the
// members as JSON text (empty for none).
std::optional<std::pair<StreamPlace, std::string>> read_place(std::string_view json) {
  const auto place = parse(json);
  if (!place || !place->IsObject()) return std::nullopt;
  const auto id = place->FindMember("id");
  const auto piece = place->FindMember("piece");
  const auto last = place->FindMember("last");
  if (id == place->MemberEnd() || !id->value.IsUint64() || piece == place->MemberEnd() ||
      !piece->value.IsUint64() || last == place->MemberEnd() || !last->value.IsBool()) {
    return std::nullopt;
  }
  std::string members;
  if (const auto found = place->FindMember("members"); found != place->MemberEnd()) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    found->value.Accept(writer);
    members.assign(buffer.GetString(), buffer.GetSize());
  }
  return std::pair{
      StreamPlace{id->value.GetUint64(), piece->value.GetUint64(), last->value.GetBool()}, members};
}

RecordedScript read_piece(const BridgeNames& names, const std::vector<Argument>& arguments,
                          const std::string& source, const std::optional<std::string>& text) {
  if (arguments.size() < 4) return {};
  const auto place = read_place(arguments[2].json);
  auto value = value_of(arguments, 3);
  if (!place || !value) return {};
  const PageScript written = piece_script(names, arguments[0].written, arguments[1].written,
                                          place->first, *value, place->second);
  if (written.source != source || written.text != text) return {};
  RecordedScript read{ScriptKind::piece, 0, std::move(value->text), {}};
  read.place = place->first;
  read.form = value->form;
  return read;
}

}  // namespace

RecordedScript read_script(const BridgeNames& names, const std::string& script) {
  RecordedScript read;
  read.script = script;
  const auto call = split_call(script);
  if (!call) return read;
  const auto& [source, text] = *call;
  if (const auto argument = between(source, kConsoleErrorStart, ")"); argument && !text) {
    read.kind = ScriptKind::console_error;
    read.value = std::string(*argument);
    return read;
  }
  for (const RuntimeMethod method :
       {RuntimeMethod::answer, RuntimeMethod::event, RuntimeMethod::piece, RuntimeMethod::listen,
        RuntimeMethod::unlisten}) {
    const auto inside = between(source, runtime_call_head(names, method), ")");
    if (!inside) continue;
    const auto arguments = read_arguments(std::string(*inside), text);
    if (!arguments) return read;
    switch (method) {
      case RuntimeMethod::answer:
        read = read_answer(names, *arguments, source, text);
        break;
      case RuntimeMethod::event:
        read = read_event(names, *arguments, source, text);
        break;
      case RuntimeMethod::piece:
        read = read_piece(names, *arguments, source, text);
        break;
      case RuntimeMethod::listen:
        if (arguments->size() == 4 && !text) read.kind = ScriptKind::listen;
        break;
      case RuntimeMethod::unlisten:
        if (arguments->size() == 2 && !text) read.kind = ScriptKind::unlisten;
        break;
    }
    read.script = script;
    return read;
  }
  return read;
}

}  // namespace tarnwick::fuzzing
