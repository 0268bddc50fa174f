// The commands that change files: reading their arguments, running each operation, and answering
// with its result, its failures or its job's progress and report.
#include "core/file_commands.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/command_arguments.hpp"
#include "core/copy_job.hpp"
#include "core/errors.hpp"
#include "core/file_operations.hpp"
#include "core/running_jobs.hpp"
#include "core/trash.hpp"
#include "core/undo.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

using Args = const rapidjson::Value&;

// Carries out the page's file-changing commands: a call is dispatched by name, its JSON arguments
// are checked, and its reply is settled with hand-built JSON. Bad arguments reject the call, while
// list commands collect failures entry by entry and still resolve. Short operations run whole on a
// spawned task. Copies and moves are first registered in running_jobs under the caller and job id,
// then report progress and conflicts as events from their worker. Cancelling and answering find
// that job through the same registry and act on it at once, while the transfer's own reply comes
// when it ends.
struct ChoiceName {
  std::string_view name;
  ConflictChoice choice;
};
// The tables differ in what they let through: files can be replaced but not merged, and folders
// the reverse, so "merge" given for "conflict" is refused as an unknown variant.
constexpr ChoiceName kFileChoices[] = {{"ask", ConflictChoice::ask},
                                       {"replace", ConflictChoice::replace},
                                       {"skip", ConflictChoice::skip},
                                       {"keep_both", ConflictChoice::keep_both}};
constexpr ChoiceName kFolderChoices[] = {{"ask", ConflictChoice::ask},
                                         {"merge", ConflictChoice::merge},
                                         {"skip", ConflictChoice::skip},
                                         {"keep_both", ConflictChoice::keep_both}};
// One table serves answers to file and folder conflicts alike, so it holds both "replace" and
// "merge" and does not check which fits the conflict. "ask" is absent, since an answer has to
// settle the question.
constexpr ChoiceName kAnswerChoices[] = {{"replace", ConflictChoice::replace},
                                         {"skip", ConflictChoice::skip},
                                         {"keep_both", ConflictChoice::keep_both},
                                         {"merge", ConflictChoice::merge}};

// The optional argument `key`, one of `choices` by name; `fallback` when absent.
template <std::size_t N>
Result<ConflictChoice> read_choice(Args args, std::string_view command, std::string_view key,
                                   const ChoiceName (&choices)[N],
                                   std::optional<ConflictChoice> fallback) {
  // Without a fallback, a missing key goes on to read_string_argument like a present one, which is
  // how a caller makes the argument required.
  if (fallback && find_member(args, key) == nullptr) {
    return Result<ConflictChoice>::success(*fallback);
  }
  auto name = read_string_argument(args, command, key);
  if (!name.ok()) return Result<ConflictChoice>::failure(name.error());
  std::string expected;
  for (const ChoiceName& choice : choices) {
    if (choice.name == name.value()) return Result<ConflictChoice>::success(choice.choice);
    // Collected while searching, so the list is complete exactly when no name matched: "`ask`,
    // `replace`, `skip`, `keep_both`" for the file table.
    expected += (expected.empty() ? "`" : ", `") + std::string(choice.name) + "`";
  }
  return Result<ConflictChoice>::failure(argument_error_text(
      command, key, "unknown variant `" + name.value() + "`, expected one of " + expected));
}

// The optional boolean argument `key`, false when absent.
Result<bool> read_flag(Args args, std::string_view command, std::string_view key) {
  const rapidjson::Value* value = find_member(args, key);
  if (value == nullptr) return Result<bool>::success(false);
  if (!value->IsBool()) {
    return Result<bool>::failure(argument_error_text(
        command, key, "invalid type: " + describe_json_value(*value) + ", expected a boolean"));
  }
  return Result<bool>::success(value->GetBool());
}

// Uses up the call's reply, so a handler must return right after it; the handlers write "return
// reject(...)" for that reason. The text is encoded as a JSON string first, as resolved answers
// are JSON too.
void reject(CommandCall& call, const std::string& text) {
  std::move(call.reply).reject(json_string(text));
}

}  // namespace

// Gives "[]" for no failures. A length above 1 means that something follows the opening bracket,
// so a comma is due before the next object; the other list builders here use the same test.
std::string failures_json(const std::vector<EntryFailure>& failures) {
  std::string json = "[";
  for (const EntryFailure& failure : failures) {
    if (json.size() > 1) json += ',';
    json += "{\"path\":" + json_string(failure.path) +
            ",\"text\":" + json_string(error_text(failure.error));
    const auto* refusal = std::get_if<FileRefusal>(&failure.error);
    // The flag is written for this one refusal and left out otherwise, so a reader can recognise a
    // volume without a trash without comparing the text.
    if (refusal != nullptr && refusal->kind == Refusal::no_trash) json += ",\"noTrash\":true";
    json += '}';
  }
  return json + "]";
}

namespace {

std::string strings_json(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (const std::string& text : texts) {
    if (json.size() > 1) json += ',';
    json += json_string(text);
  }
  return json + "]";
}

void run_create_folder(CommandCall& call) {
  auto path = read_absolute_path(call.args, call.name, "path");
  if (!path.ok()) return reject(call, path.error());
  std::optional<std::string> name;
  // An absent name reaches create_folder as no value, which is distinct from an empty string: that
  // one is passed on as the name asked for.
  if (find_member(call.args, "name") != nullptr) {
    auto given = read_string_argument(call.args, call.name, "name");
    if (!given.ok()) return reject(call, given.error());
    name = given.value();
  }
  auto created = create_folder(path.value(), name);
  if (!created.ok()) return reject(call, error_text(created.error()));
  std::move(call.reply).resolve(json_string(created.value()));
}

void run_rename(CommandCall& call) {
  auto path = read_absolute_path(call.args, call.name, "path");
  if (!path.ok()) return reject(call, path.error());
  auto name = read_string_argument(call.args, call.name, "name");
  if (!name.ok()) return reject(call, name.error());
  auto renamed = rename_entry(path.value(), name.value());
  if (!renamed.ok()) return reject(call, error_text(renamed.error()));
  // Answers with the value rename_entry returned, so the page need not join the folder and the new
  // name itself.
  std::move(call.reply).resolve(json_string(renamed.value()));
}

void run_trash(CommandCall& call) {
  auto paths = read_path_list(call.args, call.name, "paths");
  if (!paths.ok()) return reject(call, paths.error());
  std::string trashed = "[";
  std::vector<EntryFailure> failures;
  // A refused entry is recorded and the loop goes on, so the reply can hold both trashed and
  // failed entries. It resolves even when every entry failed; a rejection here means that the
  // arguments were bad and nothing was moved.
  for (const std::string& path : paths.value()) {
    auto moved = trash_entry(path);
    if (!moved.ok()) {
      failures.push_back({path, moved.error()});
      continue;
    }
    if (trashed.size() > 1) trashed += ',';
    // Both paths come from the result of the move, and the trashed path is what restore_entries
    // takes to bring the entry back.
    trashed += "{\"path\":" + json_string(moved.value().original_path) +
               ",\"trashedPath\":" + json_string(moved.value().trashed_path) + "}";
  }
  std::move(call.reply)
      .resolve("{\"trashed\":" + trashed + "],\"failed\":" + failures_json(failures) + "}");
}

void run_restore(CommandCall& call) {
  auto paths = read_path_list(call.args, call.name, "paths");
  if (!paths.ok()) return reject(call, paths.error());
  std::string restored = "[";
  std::vector<EntryFailure> failures;
  for (const std::string& path : paths.value()) {
    auto back = restore_entry(path);
    if (!back.ok()) {
      failures.push_back({path, back.error()});
      continue;
    }
    if (restored.size() > 1) restored += ',';
    // Pairs the path as requested with the one restore_entry returned, so the page can match each
    // result to its request.
    restored +=
        "{\"trashedPath\":" + json_string(path) + ",\"path\":" + json_string(back.value()) + "}";
  }
  std::move(call.reply)
      .resolve("{\"restored\":" + restored + "],\"failed\":" + failures_json(failures) + "}");
}

void run_delete(CommandCall& call) {
  auto paths = read_path_list(call.args, call.name, "paths");
  if (!paths.ok()) return reject(call, paths.error());
  std::vector<std::string> deleted;
  std::vector<EntryFailure> failures;
  for (const std::string& path : paths.value()) {
    // delete_entry adds to the failure list itself, unlike the trash and restore calls, so the
    // returned flag decides only whether the path is listed as deleted.
    if (delete_entry(path, failures)) deleted.push_back(path);
  }
  std::move(call.reply)
      .resolve("{\"deleted\":" + strings_json(deleted) + ",\"failed\":" + failures_json(failures) +
               "}");
}

}  // namespace

// The closing brace must stay the last character, because report_json cuts off exactly one
// character to add its own members.
std::string progress_json(const std::string& job_id, const TransferProgress& progress) {
  return "{\"jobId\":" + json_string(job_id) +
         ",\"itemsDone\":" + std::to_string(progress.items_done) +
         ",\"itemsTotal\":" + std::to_string(progress.items_total) +
         ",\"bytesDone\":" + std::to_string(progress.bytes_done) +
         ",\"bytesTotal\":" + std::to_string(progress.bytes_total) +
         ",\"current\":" + json_string(progress.current) + "}";
}

namespace {

std::string report_json(const std::string& job_id, const TransferReport& report) {
  std::string done = "[";
  for (const TransferDone& item : report.done) {
    if (done.size() > 1) done += ',';
    done +=
        "{\"source\":" + json_string(item.source) + ",\"target\":" + json_string(item.target) + "}";
  }
  const std::string progress = progress_json(job_id, report.progress);
  // Reopens the progress object by dropping its final "}", so {"jobId":"7",...,"current":"x"}
  // continues with ,"done":[ and the report carries the last progress counts in the same object.
  return progress.substr(0, progress.size() - 1) + ",\"done\":" + done +
         "],\"skipped\":" + strings_json(report.skipped) +
         ",\"failed\":" + failures_json(report.failures) +
         ",\"cancelled\":" + (report.cancelled ? "true" : "false") + ",\"error\":" +
         (report.stopped ? json_string(error_text(*report.stopped)) : std::string("null")) + "}";
}

// Reads a job's arguments and registers it, on the window's thread, then runs it on a worker.
void start_transfer(CommandCall call, TaskSpawner& tasks, TransferKind kind) {
  // Everything that can be refused is read before the job is registered. A return between
  // registering and spawning would leave an entry that nothing removes, and later calls with that
  // id would be refused.
  TransferRequest request;
  request.kind = kind;
  auto paths = read_path_list(call.args, call.name, "paths");
  if (!paths.ok()) return reject(call, paths.error());
  request.sources = std::move(paths).value();
  auto destination = read_absolute_path(call.args, call.name, "destination");
  if (!destination.ok()) return reject(call, destination.error());
  request.destination = destination.value();
  auto job_id = read_string_argument(call.args, call.name, "jobId");
  if (!job_id.ok()) return reject(call, job_id.error());
  auto files = read_choice(call.args, call.name, "conflict", kFileChoices, ConflictChoice::ask);
  if (!files.ok()) return reject(call, files.error());
  request.files = files.value();
  auto folders =
      read_choice(call.args, call.name, "folderConflict", kFolderChoices, ConflictChoice::ask);
  if (!folders.ok()) return reject(call, folders.error());
  request.folders = folders.value();
  // Yields nothing when this caller already has a running job of that id; two such jobs could not
  // be told apart by cancel_job and answer_conflict.
  auto control = running_jobs().add(call.caller.get(), job_id.value());
  if (!control) {
    return reject(call, argument_error_text(call.name, "jobId", "a job of this id is running"));
  }
  // The worker outlives this function, so the call, with its caller and reply, moves into shared
  // ownership. From here on "call" is moved from and must not be read; the job id and request are
  // captured separately.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  tasks.spawn([owned, control, request = std::move(request), id = job_id.value()] {
    Caller& page = *owned->caller;
    TransferHooks hooks;
    // Points into the control object, which the task's own captured pointer keeps alive for the
    // whole transfer.
    hooks.cancel = &control->cancel_flag();
    // The hooks capture this block's locals by reference, so they may be used only while
    // run_transfer is running below.
    hooks.progress = [&](const TransferProgress& progress) {
      page.emit_to_page(kJobProgressEvent, progress_json(id, progress));
    };
    hooks.ask = [&](const Conflict& conflict) {
      // The question has to be sent before the wait, since the page cannot answer a conflict it
      // has not heard of. The worker then stands still in wait_for_answer until the control lets
      // it go, normally when run_answer hands it a choice.
      page.emit_to_page(
          kJobConflictEvent,
          "{\"jobId\":" + json_string(id) + ",\"source\":" + json_string(conflict.source) +
              ",\"target\":" + json_string(conflict.target) +
              ",\"sourceIsFolder\":" + (conflict.source_is_folder ? "true" : "false") +
              ",\"targetIsFolder\":" + (conflict.target_is_folder ? "true" : "false") + "}");
      return control->wait_for_answer();
    };
    const TransferReport report = run_transfer(request, hooks);
    // Unregistering comes before the reply, so a page that starts a new job with the same id as
    // soon as it hears the answer is not told that the old one is still running.
    running_jobs().remove(control);
    std::move(owned->reply).resolve(report_json(id, report));
  });
}

// Cancelling is answered at once, whether or not a job of that id still runs.
void run_cancel(CommandCall& call) {
  auto job_id = read_string_argument(call.args, call.name, "jobId");
  if (!job_id.ok()) return reject(call, job_id.error());
  // Passes the caller along with the id, as registering did. This only signals the job: its copy
  // or move call is answered separately, by its worker, with a report that has its own "cancelled"
  // member.
  if (auto control = running_jobs().find(call.caller.get(), job_id.value())) control->cancel();
  std::move(call.reply).resolve("null");
}

void run_answer(CommandCall& call) {
  auto job_id = read_string_argument(call.args, call.name, "jobId");
  if (!job_id.ok()) return reject(call, job_id.error());
  // No fallback is given, so the choice must be named; a guessed default could replace a file.
  auto choice = read_choice(call.args, call.name, "choice", kAnswerChoices, std::nullopt);
  if (!choice.ok()) return reject(call, choice.error());
  auto all = read_flag(call.args, call.name, "applyToAll");
  if (!all.ok()) return reject(call, all.error());
  // An answer for a job that is no longer registered is dropped and still resolves with null,
  // because the job may end while the answer is on its way.
  if (auto control = running_jobs().find(call.caller.get(), job_id.value())) {
    control->answer({choice.value(), all.value()});
  }
  std::move(call.reply).resolve("null");
}

// These names belong to the argument "kind" and differ from the command names: undoing a
// rename_entry call takes "rename".
constexpr std::pair<std::string_view, UndoKind> kUndoKinds[] = {
    {"create_folder", UndoKind::create_folder},
    {"rename", UndoKind::rename},
    {"trash", UndoKind::trash},
    {"copy", UndoKind::copy},
    {"move", UndoKind::move}};

// The argument "items": a list of {"before", "now"} objects of paths ("before" may be empty
// for a new folder).
Result<std::vector<UndoItem>> read_undo_items(Args args, std::string_view command) {
  using Read = Result<std::vector<UndoItem>>;
  const rapidjson::Value* value = find_member(args, "items");
  if (value == nullptr) {
    return Read::failure(argument_error_text(
        command, "items", "command " + std::string(command) + " missing required key items"));
  }
  if (!value->IsArray()) {
    return Read::failure(argument_error_text(
        command, "items",
        "invalid type: " + describe_json_value(*value) + ", expected a sequence"));
  }
  std::vector<UndoItem> items;
  for (const rapidjson::Value& item : value->GetArray()) {
    if (!item.IsObject()) {
      return Read::failure(argument_error_text(
          command, "items", "invalid type: " + describe_json_value(item) + ", expected a map"));
    }
    // Read as a plain string because it may be empty, which read_absolute_path would refuse; a
    // non-empty value gets the same path check below. "now" must be an absolute path in every
    // item.
    auto before = read_string_argument(item, command, "before");
    if (!before.ok()) return Read::failure(before.error());
    auto now = read_absolute_path(item, command, "now");
    if (!now.ok()) return Read::failure(now.error());
    if (!before.value().empty()) {
      if (auto problem = absolute_path_problem(before.value())) {
        return Read::failure(argument_error_text(command, "before", *problem));
      }
    }
    // Reached once both paths of the item are good. Since a bad item returns from the function,
    // nothing is undone unless the whole list can be read.
    items.push_back({before.value(), now.value()});
  }
  return Read::success(std::move(items));
}

void run_undo(CommandCall& call) {
  auto kind_name = read_string_argument(call.args, call.name, "kind");
  if (!kind_name.ok()) return reject(call, kind_name.error());
  std::optional<UndoKind> kind;
  std::string expected;
  for (const auto& [name, value] : kUndoKinds) {
    // The loop runs on after a match so that it stays a plain pass over the table; the names are
    // distinct, so a later one cannot overwrite the kind found.
    if (name == kind_name.value()) kind = value;
    expected += (expected.empty() ? "`" : ", `") + std::string(name) + "`";
  }
  if (!kind) {
    return reject(call, argument_error_text(call.name, "kind",
                                            "unknown variant `" + kind_name.value() +
                                                "`, expected one of " + expected));
  }
  auto items = read_undo_items(call.args, call.name);
  if (!items.ok()) return reject(call, items.error());
  std::vector<EntryFailure> failures;
  std::string undone = "[";
  // The call finishes before the first pass of the loop, so the failures are complete when the
  // reply is built. The loop itself only writes out the items that were undone.
  for (const UndoItem& item : undo_items(*kind, items.value(), failures)) {
    if (undone.size() > 1) undone += ',';
    undone += "{\"before\":" + json_string(item.before) + ",\"now\":" + json_string(item.now) + "}";
  }
  std::move(call.reply)
      .resolve("{\"undone\":" + undone + "],\"failed\":" + failures_json(failures) + "}");
}

}  // namespace

// The NUL test comes first, so a relative path holding a NUL is reported for the NUL. System calls
// end a path at its first NUL, so such a path would otherwise act on a different entry. An empty
// path counts as not absolute, which also guards the call of front().
std::optional<std::string> absolute_path_problem(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return "the path must not hold a NUL byte";
  if (path.empty() || path.front() != '/') return "the path must be absolute";
  return std::nullopt;
}

Result<std::string> read_absolute_path(const rapidjson::Value& args, std::string_view command,
                                       std::string_view key) {
  auto path = read_string_argument(args, command, key);
  // The error already names the command and key, so it is passed on unchanged.
  if (!path.ok()) return path;
  if (auto problem = absolute_path_problem(path.value())) {
    return Result<std::string>::failure(argument_error_text(command, key, *problem));
  }
  return path;
}

// The list is taken whole or refused at its first bad element, so no command starts on part of it.
// An empty array is accepted, and trash_entries, for one, then resolves with two empty lists.
Result<std::vector<std::string>> read_path_list(const rapidjson::Value& args,
                                                std::string_view command, std::string_view key) {
  using Read = Result<std::vector<std::string>>;
  const rapidjson::Value* value = find_member(args, key);
  if (value == nullptr) {
    return Read::failure(argument_error_text(
        command, key,
        "command " + std::string(command) + " missing required key " + std::string(key)));
  }
  if (!value->IsArray()) {
    return Read::failure(argument_error_text(
        command, key, "invalid type: " + describe_json_value(*value) + ", expected a sequence"));
  }
  std::vector<std::string> paths;
  for (const rapidjson::Value& item : value->GetArray()) {
    if (!item.IsString()) {
      return Read::failure(argument_error_text(
          command, key, "invalid type: " + describe_json_value(item) + ", expected a string"));
    }
    std::string path(item.GetString(), item.GetStringLength());
    if (auto problem = absolute_path_problem(path)) {
      return Read::failure(argument_error_text(command, key, *problem));
    }
    paths.push_back(std::move(path));
  }
  return Read::success(std::move(paths));
}

// These names must match the branches of dispatch_file_command: one missing here is not recognised
// as a file command, and one missing there is rejected as unknown.
bool is_file_command(std::string_view name) {
  for (std::string_view known :
       {"create_folder", "rename_entry", "trash_entries", "restore_entries", "delete_entries",
        "copy_entries", "move_entries", "cancel_job", "answer_conflict", "undo_operation"}) {
    if (name == known) return true;
  }
  return false;
}

// Takes one of three ways by name: the transfers check their arguments here and spawn their own
// task, cancel_job and answer_conflict finish before this returns, and the rest run entirely on a
// spawned task, including the reading of their arguments.
void dispatch_file_command(CommandCall call, TaskSpawner& tasks) {
  void (*run)(CommandCall&) = nullptr;
  if (call.name == "create_folder") {
    run = run_create_folder;
  } else if (call.name == "rename_entry") {
    run = run_rename;
  } else if (call.name == "trash_entries") {
    run = run_trash;
  } else if (call.name == "restore_entries") {
    run = run_restore;
  } else if (call.name == "delete_entries") {
    run = run_delete;
  } else if (call.name == "undo_operation") {
    run = run_undo;
  } else if (call.name == "copy_entries") {
    return start_transfer(std::move(call), tasks, TransferKind::copy);
  } else if (call.name == "move_entries") {
    return start_transfer(std::move(call), tasks, TransferKind::move);
  } else if (call.name == "cancel_job") {
    // Runs directly, as does the answer below, so that reaching a job does not depend on another
    // task being started while that job's worker is busy or waiting.
    return run_cancel(call);
  } else if (call.name == "answer_conflict") {
    return run_answer(call);
  } else {
    return reject(call, unknown_command_text(call.name));
  }
  // Moved after the last comparison of the name, since "call" is empty from here on. The shared
  // copy lives until the handler has settled the reply.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  tasks.spawn([owned, run] { run(*owned); });
}

}  // namespace tarnwick
