// Every script the bridge hands a page, each one call of a page runtime method with JSON
// arguments, and how a JSON value is written into one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/startup_script.hpp"
#include "core/records.hpp"

namespace tarnwick {

/// A script for a page: `source` run as it is, or, when `text` is set, the body of a function
/// called with that text as its one argument `s`. A large value reaches the page several times
/// sooner as such an argument than written into a script, and needs no escaping there.
struct PageScript {
  std::string source;
  std::optional<std::string> text;

  bool operator==(const PageScript&) const = default;
};

/// Answer values whose JSON text is longer than this many bytes go through JSON.parse.
inline constexpr std::size_t kLargeAnswerBytes = 10240;
/// A JSON.parse call this long as text (2^30 - 2 bytes) or longer falls back to a literal.
inline constexpr std::size_t kParseCallLimitBytes = (std::size_t{1} << 30) - 2;

/// The script that focuses the page's search field (the text field of its form) and selects
/// all of its text.
inline constexpr std::string_view kSelectSearchTextScript =
    "(() => { const field = document.querySelector('form input');"
    " if (field) { field.focus(); field.select(); } })();";

/// The page-global function the window's Edit menu asks first, with the item's name ("undo",
/// "redo", "cut", "copy", "paste", "selectAll"); it answers "done" when it acted on the list,
/// "text" when a text field has the focus (the window then edits its text), and "search" when
/// Select All should select the search field's text.
inline constexpr std::string_view kEditFunction = "__TARNWICK_EDIT__";

/// The script asking the page's `kEditFunction` about Edit menu item `name` (one of the names
/// above); its value is the function's answer, or "text" when the page has none.
std::string edit_request_script(std::string_view name);

/// How a JSON value is written into a script.
enum class AnswerValueForm { json_literal, json_parse_call };

/// Picks the form for a JSON text of `json_length` bytes beginning with `first_byte`, whose
/// single-quoted escaped form is `quoted_length` bytes long (without the quotes).
AnswerValueForm answer_value_form(std::size_t json_length, char first_byte,
                                  std::size_t quoted_length);

/// How long the JSON text becomes inside a single-quoted script string.
std::size_t single_quoted_length(std::string_view json);

/// The methods of the page runtime (ui/src/bridge/runtime.js) that the backend calls; every
/// script below but the console error and the side button is one call of one of them.
enum class RuntimeMethod { answer, event, piece, listen, unlisten };

/// The method's name on the runtime object.
std::string_view runtime_method_name(RuntimeMethod method);

/// The text every call of `method` begins with: "window['RUNTIME'].method(".
std::string runtime_call_head(const BridgeNames& names, RuntimeMethod method);

/// The name of a compact form as the runtime reads it: "listing" or "records".
std::string_view compact_form_name(ValueForm form);

/// What a large value written into a script is wrapped in: JSON.parse of a single-quoted text.
inline constexpr std::string_view kQuotedParseOpen = "JSON.parse('";
inline constexpr std::string_view kQuotedParseClose = "')";

/// The argument through which a script, as a function's body, reads the text it is called with.
inline constexpr std::string_view kTextArgumentParse = "JSON.parse(s)";

/// The script that has the runtime call the page's callback "_<callback_id>" with
/// `json_value`, or warn on the page console when no such callback exists (the page was
/// reloaded meanwhile). The value is written in the form answer_value_form() picks, U+2028 and
/// U+2029 escaped, invalid UTF-8 replaced by U+FFFD.
std::string answer_script(const BridgeNames& names, std::uint32_t callback_id,
                          std::string_view json_value);

/// The script that answers callback "_<callback_id>" with `value`, as the other answer_script()
/// does for plain JSON; a compact value is followed by its form's name, for the runtime to
/// expand, and one longer than kLargeAnswerBytes goes as the function's text argument.
PageScript answer_script(const BridgeNames& names, std::uint32_t callback_id, PageValue value);

/// The script that writes the JSON text `json_value` to the page's console as an error.
std::string console_error_script(std::string_view json_value);

/// The mouse's back and forward buttons, as the page's mouse events number them.
enum class SideButton { back = 3, forward = 4 };

/// The script that hands the page the release of a side button as browsers report it: a
/// cancelable "mouseup" on the window whose `button` is 3 (back) or 4 (forward).
std::string side_button_script(SideButton button);

/// The script that hands one event to the page's dispatcher; the three parts are JSON texts (the
/// label is "null" for an event sent to all windows), the payload written like an answer's
/// value.
std::string event_script(const BridgeNames& names, std::string_view event_json,
                         std::string_view window_label_json, std::string_view payload_json);

/// Where a piece of a stream belongs: the stream, the piece's number in it (from 0), and
/// whether it ends the stream.
struct StreamPlace {
  std::uint64_t stream = 0;
  std::uint64_t piece = 0;
  bool last = false;
};

/// The script that hands one piece of a stream of events to the page's dispatcher, which joins
/// the pieces of each stream and calls the listeners; the event and label are JSON texts as for
/// event_script(), the place a JSON object {"id", "piece", "last", "members"}, the piece a list
/// of records written like an answer's value. `members`, a JSON object text or empty, goes with a
/// stream's first piece: every payload of the stream then holds its members after `data` and
/// `done`.
PageScript piece_script(const BridgeNames& names, std::string_view event_json,
                        std::string_view window_label_json, const StreamPlace& place,
                        PageValue piece, std::string_view members = {});

/// One listener as the page's table holds it; names have passed the event-name rule.
struct ListenerSpec {
  std::string_view event;
  std::optional<std::string_view> window_label;  // nothing: events from any source
  std::uint32_t event_id;
  std::uint32_t handler_id;  // the persistent callback "_<handler_id>"
};

/// The script that adds a listener to the page's table, which the runtime creates, with the
/// event's array, when they are missing.
std::string listen_script(const BridgeNames& names, const ListenerSpec& listener);

/// The script that removes the first listener of `event` with `event_id`, if there is one.
std::string unlisten_script(const BridgeNames& names, std::string_view event,
                            std::uint32_t event_id);

}  // namespace tarnwick
