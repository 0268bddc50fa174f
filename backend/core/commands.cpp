// The command handler: the commands that list, open, search and watch, their arguments, and the
// answers and error texts each one sends back.
#include "core/commands.hpp"

#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/command_arguments.hpp"
#include "core/errors.hpp"
#include "core/file_commands.hpp"
#include "core/launcher.hpp"
#include "core/listing.hpp"
#include "core/listing_lane.hpp"
#include "core/paths.hpp"
#include "core/property_commands.hpp"
#include "core/search.hpp"
#include "core/trash_commands.hpp"
#include "core/trash_place.hpp"
#include "util/base64.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

std::string format_float(double number) {
  char digits[64];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  std::string text(digits, written.ptr);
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
      return "string " + json_string({value.GetString(), value.GetStringLength()});
    case rapidjson::kNumberType:
      if (value.IsUint64()) return "integer `" + std::to_string(value.GetUint64()) + "`";
      if (value.IsInt64()) return "integer `" + std::to_string(value.GetInt64()) + "`";
      return "floating point `" + format_float(value.GetDouble()) + "`";
  }
  return "unknown value";
}

Result<std::string> read_string_argument(const rapidjson::Value& args, std::string_view command,
                                         std::string_view key) {
  const auto argument_error = [&](const std::string& detail) {
    return Result<std::string>::failure(argument_error_text(command, key, detail));
  };
  const rapidjson::Value* value = find_member(args, key);
  if (value == nullptr) return argument_error(missing_argument_detail(command, key));
  if (!value->IsString()) {
    return argument_error(wrong_type_detail(describe_json_value(*value), "a string"));
  }
  return Result<std::string>::success(std::string(value->GetString(), value->GetStringLength()));
}

namespace {

// The path argument of command `command`: the real path in base64 under `bytes_key` when the
// call has that member, which then stands in place of the text under `text_key`; otherwise
// that text. Refused as any argument is when the member present is ill-typed or no base64.
Result<std::string> read_path_argument(const rapidjson::Value& args, std::string_view command,
                                       std::string_view text_key, std::string_view bytes_key) {
  if (find_member(args, bytes_key) == nullptr) {
    return read_string_argument(args, command, text_key);
  }
  auto text = read_string_argument(args, command, bytes_key);
  if (!text.ok()) return text;
  auto bytes = base64_decode(text.value());
  if (!bytes) {
    return Result<std::string>::failure(
        argument_error_text(command, bytes_key,
                            invalid_value_detail(describe_json_value(*find_member(args, bytes_key)),
                                                 "a path in base64")));
  }
  return Result<std::string>::success(std::move(*bytes));
}

// Reads the argument `key`, a list of strings, as read_string_argument reads one string.
Result<std::vector<std::string>> read_string_list_argument(const rapidjson::Value& args,
                                                           std::string_view command,
                                                           std::string_view key) {
  using Read = Result<std::vector<std::string>>;
  const rapidjson::Value* value = find_member(args, key);
  if (value == nullptr) {
    return Read::failure(argument_error_text(command, key, missing_argument_detail(command, key)));
  }
  if (!value->IsArray()) {
    return Read::failure(argument_error_text(
        command, key, wrong_type_detail(describe_json_value(*value), "a sequence")));
  }
  std::vector<std::string> list;
  list.reserve(value->Size());
  for (const rapidjson::Value& item : value->GetArray()) {
    if (!item.IsString()) {
      return Read::failure(argument_error_text(
          command, key, wrong_type_detail(describe_json_value(item), "a string")));
    }
    list.emplace_back(item.GetString(), item.GetStringLength());
  }
  return Read::success(std::move(list));
}

PageValue success_value(const std::string& value) {
  return {json_string(value)};
}
PageValue success_value(const NoValue&) {
  return {"null"};
}
PageValue success_value(const FileSystemSpace& space) {
  return {R"({"free":)" + std::to_string(space.free) + R"(,"size":)" + std::to_string(space.size) +
          "}"};
}

// [{"entries": N, "dot_files": K} or null for each path, in the order given].
std::string entry_counts_json(const std::vector<std::string>& paths) {
  std::string json = "[";
  for (const std::string& path : paths) {
    if (json.size() > 1) json += ',';
    const auto count = count_entries(path);
    if (!count) {
      json += "null";
      continue;
    }
    json += R"({"entries":)" + std::to_string(count->entries) + R"(,"dot_files":)" +
            std::to_string(count->dot_files) + "}";
  }
  return json + "]";
}

void run_count_entries(CommandCall& call) {
  auto paths = read_string_list_argument(call.args, "count_entries", "paths");
  if (!paths.ok()) return std::move(call.reply).reject(json_string(paths.error()));
  std::move(call.reply).resolve(entry_counts_json(paths.value()));
}

std::string error_json(const std::string& text) {
  return json_string(text);
}
std::string error_json(const OsError& error) {
  return json_string(error_text(error));
}
std::string error_json(const OpenFileError& error) {
  return json_string(error_text(error));
}

template <class T, class E>
void answer(CommandReply reply, const Result<T, E>& result) {
  if (result.ok()) {
    std::move(reply).resolve(success_value(result.value()));
  } else {
    std::move(reply).reject(error_json(result.error()));
  }
}

void refuse_superseded(CommandCall& call) {
  std::move(call.reply).reject(json_string(superseded_listing_text()));
}

// Answers a listing, unless a newer one of the page has replaced it meanwhile: its result,
// possibly cut short, is then dropped and the call refused.
void answer_listing(CommandCall& call, const Result<OpenDirReturn, OsError>& listing,
                    const StopFlag& superseded, bool from_root) {
  if (superseded.load()) return refuse_superseded(call);
  if (!listing.ok()) {
    const std::string text =
        from_root ? root_listing_error_text(listing.error()) : error_text(listing.error());
    return std::move(call.reply).reject(json_string(text));
  }
  PageValue value = listing_value(listing.value());
  if (superseded.load()) return refuse_superseded(call);
  std::move(call.reply).resolve(std::move(value));
}

void run_open_root(CommandCall& call, const StopFlag& superseded) {
  const StartPlace start = call.caller->take_start_path();
  if (start.path == kTrashAddress) {
    // A window asked to start in the Trash: its place, where a folder's listing would be.
    open_root({}, &superseded, false);
    if (superseded.load()) return refuse_superseded(call);
    return std::move(call.reply).resolve(trash_place_json("file_data"));
  }
  auto listing = open_root(start.path, &superseded, start.in_folder);
  if (listing.ok() && start.properties && !start.path.empty()) {
    OpenDirReturn shown = std::move(listing).value();
    shown.properties = start.path;
    listing = Result<OpenDirReturn, OsError>::success(std::move(shown));
  }
  answer_listing(call, listing, superseded, true);
}

void run_open_dir(CommandCall& call, const StopFlag& superseded) {
  auto path = read_path_argument(call.args, "open_dir", "fullPath", kFullPathBytesKey);
  if (!path.ok()) return std::move(call.reply).reject(json_string(path.error()));
  answer_listing(call, open_dir(path.value(), &superseded), superseded, false);
}

// A listing goes into its page's lane: a newer listing of the same page replaces it.
void start_listing(CommandCall call, void (*run)(CommandCall&, const StopFlag&),
                   TaskSpawner& tasks) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  ListingLane& lane = owned->caller->listings();
  lane.submit([owned, run](const StopFlag& superseded) { run(*owned, superseded); },
              [owned] { refuse_superseded(*owned); }, tasks);
}

// Runs a command whose single argument is a path, under `key` or, as base64, `bytes_key`.
template <class Handler>
void run_with_path(CommandCall& call, const char* key, const char* bytes_key, Handler handler) {
  auto argument = read_path_argument(call.args, call.name, key, bytes_key);
  if (!argument.ok()) return std::move(call.reply).reject(json_string(argument.error()));
  answer(std::move(call.reply), handler(argument.value()));
}

// Watching is the page's own business: the caller starts it and the call is answered at once.
void run_watch(CommandCall& call) {
  auto path = read_path_argument(call.args, "watch_dir", "path", kPathBytesKey);
  if (!path.ok()) return std::move(call.reply).reject(json_string(path.error()));
  // Cut at its NUL, the path would watch another folder.
  if (holds_nul_byte(path.value())) {
    return std::move(call.reply)
        .reject(error_json(OsError{Operation::watch_directory, path.value(), EINVAL}));
  }
  call.caller->watch_folder(path.value());
  std::move(call.reply).resolve("null");
}

// The optional string argument `key`: nothing when the call has no such member.
Result<std::optional<std::string>> read_optional_string_argument(const rapidjson::Value& args,
                                                                 std::string_view command,
                                                                 std::string_view key) {
  using Read = Result<std::optional<std::string>>;
  if (find_member(args, key) == nullptr) return Read::success(std::nullopt);
  auto value = read_string_argument(args, command, key);
  if (!value.ok()) return Read::failure(value.error());
  return Read::success(std::move(value).value());
}

// The optional boolean argument `key`: false when the call has no such member.
Result<bool> read_optional_bool_argument(const rapidjson::Value& args, std::string_view command,
                                         std::string_view key) {
  const rapidjson::Value* value = find_member(args, key);
  if (value == nullptr) return Result<bool>::success(false);
  if (!value->IsBool()) {
    return Result<bool>::failure(
        "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
        "`: invalid type: " + describe_json_value(*value) + ", expected a boolean");
  }
  return Result<bool>::success(value->GetBool());
}

// The search's options after "q" and "path": how names are matched and whether hidden folders
// are walked. A call without them gets the full-path, case-sensitive rule.
struct SearchOptions {
  MatchRule rule;
  bool include_hidden = false;
};

Result<SearchOptions> read_search_options(const rapidjson::Value& args) {
  SearchOptions options;
  const std::pair<const char*, bool*> flags[] = {{"matchNames", &options.rule.names},
                                                 {"ignoreCase", &options.rule.fold},
                                                 {"includeHidden", &options.include_hidden}};
  for (const auto& [key, flag] : flags) {
    auto value = read_optional_bool_argument(args, "search_files", key);
    if (!value.ok()) return Result<SearchOptions>::failure(value.error());
    *flag = value.value();
  }
  return Result<SearchOptions>::success(options);
}

// Reads the arguments and runs the walk, on the task's thread.
Result<NoValue> run_search_call(CommandCall& call, const StopFlag* stop) {
  auto query = read_string_argument(call.args, "search_files", "q");
  if (!query.ok()) return Result<NoValue>::failure(query.error());
  auto path = read_path_argument(call.args, "search_files", "path", kPathBytesKey);
  if (!path.ok()) return Result<NoValue>::failure(path.error());
  auto options = read_search_options(call.args);
  if (!options.ok()) return Result<NoValue>::failure(options.error());
  auto search_id = read_optional_string_argument(call.args, "search_files", "searchId");
  if (!search_id.ok()) return Result<NoValue>::failure(search_id.error());
  auto emitter = call.caller->events();
  return run_search(query.value(), path.value(),
                    {*emitter, standard_search_output(), stop, std::move(search_id).value(),
                     options.value().rule, options.value().include_hidden});
}

// A search is registered here, on the window's thread, so that any later message of the page
// that asks to stop it by name finds it, and so that it stops, named or not, when the page goes
// away; it is forgotten once it has ended, before its answer. Its walk waits its turn among
// the walks, off the workers that run every other command.
void start_search(CommandCall call, TaskSpawner& tasks) {
  std::optional<std::string> search_id;
  if (const auto named = string_member(call.args, "searchId")) search_id = std::string(*named);
  std::shared_ptr<StopFlag> stop = call.caller->searches().add(std::move(search_id));
  auto owned = std::make_shared<CommandCall>(std::move(call));
  tasks.spawn_walk([owned, stop] {
    auto result = run_search_call(*owned, stop.get());
    owned->caller->searches().remove(stop);
    answer(std::move(owned->reply), result);
  });
}

// Stopping is answered at once, whether or not a search of that name still runs.
void run_stop(CommandCall& call) {
  auto search_id = read_string_argument(call.args, "stop_search", "searchId");
  if (!search_id.ok()) return std::move(call.reply).reject(json_string(search_id.error()));
  call.caller->searches().stop(search_id.value());
  std::move(call.reply).resolve("null");
}

}  // namespace

void dispatch_command(CommandCall call, TaskSpawner& tasks) {
  void (*run)(CommandCall&) = nullptr;
  if (call.name == "open_root") {
    return start_listing(std::move(call), run_open_root, tasks);
  } else if (call.name == "open_dir") {
    // A path that cannot be listed is refused at once: it neither waits for nor replaces the
    // page's listing in its lane.
    auto path = read_path_argument(call.args, "open_dir", "fullPath", kFullPathBytesKey);
    if (!path.ok()) return std::move(call.reply).reject(json_string(path.error()));
    if (holds_nul_byte(path.value())) {
      return std::move(call.reply)
          .reject(error_json(OsError{Operation::list_directory, path.value(), EINVAL}));
    }
    return start_listing(std::move(call), run_open_dir, tasks);
  } else if (call.name == "open_file") {
    run = [](CommandCall& owned) {
      run_with_path(owned, "path", kPathBytesKey,
                    [](const std::string& path) { return open_file(path); });
    };
  } else if (call.name == "count_entries") {
    run = run_count_entries;
  } else if (call.name == "file_system_space") {
    run = [](CommandCall& owned) {
      run_with_path(owned, "path", kPathBytesKey,
                    [](const std::string& path) { return file_system_space(path); });
    };
  } else if (call.name == "watch_dir") {
    // Answered at once, and here: only hands the path to the window's thread, where the
    // watches must be set in the order the page asked for them.
    return run_watch(call);
  } else if (call.name == "search_files") {
    return start_search(std::move(call), tasks);
  } else if (call.name == "stop_search") {
    return run_stop(call);
  } else if (is_file_command(call.name)) {
    return dispatch_file_command(std::move(call), tasks);
  } else if (is_property_command(call.name)) {
    return dispatch_property_command(std::move(call), tasks);
  } else if (is_trash_command(call.name)) {
    return dispatch_trash_command(std::move(call), tasks);
  } else {
    return std::move(call.reply).reject(json_string(unknown_command_text(call.name)));
  }
  // The task owns the whole call and answers it; it is never awaited.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  tasks.spawn([owned, run] { run(*owned); });
}

}  // namespace tarnwick
