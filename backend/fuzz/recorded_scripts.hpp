// Reading the scripts a recording page receives back into what they carry, so that the fuzzer can
// check them.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/page_scripts.hpp"
#include "bridge/startup_script.hpp"

namespace tarnwick::fuzzing {

/// The shapes of script that the bridge hands a page.
enum class ScriptKind { answer, console_error, listen, unlisten, event, piece, unknown };

/// One recorded script read back into what it carries.
struct RecordedScript {
  ScriptKind kind = ScriptKind::unknown;
  std::uint32_t callback_id = 0;  // answer: the callback it calls
  // answer: the value the callback receives, as JSON or in a compact form; console_error: the JSON
  // argument; event: the JSON payload; piece: the records in their compact form. Each as written
  // into the script, U+2028 and U+2029 as escapes, or as the text a function is called with.
  std::string value;
  StreamPlace place;                 // piece: where it belongs
  ValueForm form = ValueForm::json;  // answer, piece: the form `value` is written in
  std::string script;                // the whole script
};

/// Reads a script back, a function call as a recording page writes it. An answer, event or
/// piece is recognised only when writing the value read back gives exactly the same script;
/// anything else is `unknown`.
RecordedScript read_script(const BridgeNames& names, const std::string& script);

}  // namespace tarnwick::fuzzing
