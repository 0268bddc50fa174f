#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace tarnwick {

/// Reads the string argument `key` of command `command` from a call's argument object, or
/// gives the argument error text the page receives.
Result<std::string> read_string_argument(const rapidjson::Value& args, std::string_view command,
                                         std::string_view key);

/// How an unexpected JSON value is named in a type-mismatch text, e.g. "integer `5`".
std::string describe_json_value(const rapidjson::Value& value);

}  // namespace tarnwick
