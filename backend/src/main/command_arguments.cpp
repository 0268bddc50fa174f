/*
 * Fetches one string argument from a call's JSON object, or explains why it cannot. A value of the
 * wrong type is put into words by the describing function, which the error text then quotes.
 */
#include "main/command_arguments.hpp"

#include <charconv>

#include "main/json.hpp"

namespace tarnwick {

namespace {

std::string format_float(double number) {
  char digits[64];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  std::string text(digits, written.ptr);
  // to_chars writes 5.0 as "5", so ".0" is added to keep it distinct from an integer. Text with an
  // exponent stays as it is, and the "n" in the search covers "inf" and "nan".
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_json_value(const rapidjson::Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType:
      return "null";
    case rapidjson::kFalseType:
      return "boolean `false`";
    case rapidjson::kTrueType:
      return "boolean `true`";
    case rapidjson::kObjectType:
      return "map";
    case rapidjson::kArrayType:
      return "sequence";
    case rapidjson::kStringType:
      return "string " + json_string(std::string(value.GetString(), value.GetStringLength()));
    case rapidjson::kNumberType:
      // Non-negative integers match here and negative ones in the next test. Fractions, and
      // integers too large for 64 bits, which RapidJSON holds as doubles, fall through to the
      // floating form.
      if (value.IsUint64()) return "integer `" + std::to_string(value.GetUint64()) + "`";
      if (value.IsInt64()) return "integer `" + std::to_string(value.GetInt64()) + "`";
      return "floating point `" + format_float(value.GetDouble()) + "`";
  }
  return "unknown value";
}

Result<std::string> read_string_argument(const rapidjson::Value& args, std::string_view command,
                                         std::string_view key) {
  const auto argument_error = [&](const std::string& detail) {
    return Result<std::string>::failure("invalid args `" + std::string(key) + "` for command `" +
                                        std::string(command) + "`: " + detail);
  };
  const auto missing_key = [&] {
    return argument_error("command " + std::string(command) + " missing required key " +
                          std::string(key));
  };
  // Arguments that are no object count as a missing key; FindMember may be called only on an
  // object.
  if (!args.IsObject()) return missing_key();
  // The key is borrowed with its length, not copied, and need not end in a NUL.
  const rapidjson::Value name(rapidjson::StringRef(key.data(), key.size()));
  const auto member = args.FindMember(name);
  if (member == args.MemberEnd()) return missing_key();
  const rapidjson::Value& value = member->value;
  if (!value.IsString()) {
    return argument_error("invalid type: " + describe_json_value(value) + ", expected a string");
  }
  return Result<std::string>::success(std::string(value.GetString(), value.GetStringLength()));
}

}  // namespace tarnwick
