#include "shell/event_scripts.hpp"

#include "shell/answer_script.hpp"

namespace tarnwick {

namespace {

// Event names and labels pass the name rule, so a single-quoted text needs no escaping.
std::string single_quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

}  // namespace

std::string listen_script(const BridgeNames& names, const ListenerSpec& listener) {
  const std::string table = "window['" + names.listener_table + "']";
  const std::string event = single_quoted(listener.event);
  std::string script = "(()=>{if(!Object.prototype.hasOwnProperty.call(window,'";
  script += names.listener_table;
  script += "')){Object.defineProperty(window,'";
  script += names.listener_table;
  script += "',{value:Object.create(null),writable:false,configurable:false,enumerable:false})}";
  script += "const table=" + table + ";";
  script += "if(!(" + event + " in table)){Object.defineProperty(table," + event +
            ",{value:[],writable:true,configurable:true,enumerable:true})}";
  script += "table[" + event + "].push({id:" + std::to_string(listener.event_id) + ",windowLabel:" +
            (listener.window_label ? single_quoted(*listener.window_label) : "null") +
            ",handler:window['_" + std::to_string(listener.handler_id) + "']})})()";
  return script;
}

std::string unlisten_script(const BridgeNames& names, std::string_view event,
                            std::uint32_t event_id) {
  const std::string quoted_event = single_quoted(event);
  std::string script = "(()=>{const table=window['" + names.listener_table + "'];";
  script += "const listeners=table&&table[" + quoted_event + "];";
  script += "if(listeners){const index=listeners.findIndex(listener=>listener.id===" +
            std::to_string(event_id) + ");if(index!==-1){listeners.splice(index,1)}}})()";
  return script;
}

std::string event_script(const BridgeNames& names, std::string_view event_json,
                         std::string_view window_label_json, std::string_view payload_json) {
  std::string script;
  script.reserve(payload_json.size() + 160);
  script += "(()=>{const dispatch=window['";
  script += names.event_dispatcher;
  script += "'];if(dispatch){dispatch({event:";
  script += event_json;
  script += ",windowLabel:";
  script += window_label_json;
  script += ",payload:";
  // A large payload as a literal takes the page's script parser many times longer than
  // JSON.parse takes for the same text, so it gets the same form as a large answer.
  append_json_value(script, payload_json);
  script += "})}})()";
  return script;
}

}  // namespace tarnwick
