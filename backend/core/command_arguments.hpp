// Reading a command's arguments from its call, with the refusal texts the page receives.
#pragma once

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// How an unexpected JSON value is named in a type-mismatch text, e.g. "integer `5`".
std::string describe_json_value(const rapidjson::Value& value);

/// Reads the string argument `key` of command `command` from a call's argument object, or
/// gives the argument error text the page receives.
Result<std::string> read_string_argument(const rapidjson::Value& args, std::string_view command,
                                         std::string_view key);

/// What is wrong with `path` as a path argument of a command that changes files: a NUL byte,
/// or not absolute; nothing when it may be used.
std::optional<std::string> absolute_path_problem(std::string_view path);

/// Reads the string argument `key`, an absolute path without NUL, or gives the argument error
/// text the page receives.
Result<std::string> read_absolute_path(const rapidjson::Value& args, std::string_view command,
                                       std::string_view key);

/// Reads the argument `key`, a list of absolute paths without NUL, or gives the argument error
/// text the page receives.
Result<std::vector<std::string>> read_path_list(const rapidjson::Value& args,
                                                std::string_view command, std::string_view key);

}  // namespace tarnwick
