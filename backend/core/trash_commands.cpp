// The Trash place's commands: reading their arguments, running each over the items of every
// trash off the window's thread, and answering with the items, the results and the failures.
#include "core/trash_commands.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/command_arguments.hpp"
#include "core/errors.hpp"
#include "core/file_commands.hpp"
#include "core/running_jobs.hpp"
#include "core/trash.hpp"
#include "core/trash_place.hpp"
#include "util/json.hpp"

namespace tarnwick {

namespace {

void reject(CommandCall& call, const std::string& text) {
  std::move(call.reply).reject(json_string(text));
}

std::string strings_json(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (const std::string& text : texts) {
    if (json.size() > 1) json += ',';
    json += json_string(text);
  }
  return json + "]";
}

void run_list(CommandCall& call) {
  std::move(call.reply).resolve(trash_place_json("items"));
}

void run_count(CommandCall& call) {
  std::move(call.reply)
      .resolve("{\"items\":" + std::to_string(count_trash_items(current_trash_places())) + "}");
}

// What a Trash job does with one item: true when it is done; failures go to the list.
using ItemStep = std::function<bool(const std::string& path, std::vector<EntryFailure>&)>;

// Runs `step` over `paths` one item after another, with progress events when the call named a
// job, stopping before the next item once the job is cancelled.
struct ItemJob {
  std::shared_ptr<CommandCall> call;
  std::shared_ptr<JobControl> control;  // none: the call named no job
  std::string id;

  void run(const std::vector<std::string>& paths, const ItemStep& step,
           std::vector<std::string>& done, std::vector<EntryFailure>& failures) const {
    TransferProgress progress;
    progress.items_total = paths.size();
    for (const std::string& path : paths) {
      if (control && control->cancel_flag().load()) {
        failures.push_back({path, FileRefusal{Refusal::cancelled, path}});
        continue;
      }
      progress.current = path;
      if (control) call->caller->emit_to_page(kJobProgressEvent, progress_json(id, progress));
      if (step(path, failures)) done.push_back(path);
      ++progress.items_done;
    }
    if (control) {
      progress.current.clear();
      call->caller->emit_to_page(kJobProgressEvent, progress_json(id, progress));
      running_jobs().remove(control);
    }
  }
};

// Registers the call's job, when it names one, on the window's thread; false (the call then
// refused) when the arguments are wrong or the page already runs a job of that id.
bool start_item_job(CommandCall& call, ItemJob& job) {
  if (find_member(call.args, "jobId") == nullptr) return true;
  auto id = read_string_argument(call.args, call.name, "jobId");
  if (!id.ok()) {
    reject(call, id.error());
    return false;
  }
  job.control = running_jobs().add(call.caller.get(), id.value());
  if (!job.control) {
    reject(call, argument_error_text(call.name, "jobId", "a job of this id is running"));
    return false;
  }
  job.id = id.value();
  return true;
}

void start_restore(CommandCall call, TaskSpawner& tasks) {
  auto paths = read_path_list(call.args, call.name, "paths");
  if (!paths.ok()) return reject(call, paths.error());
  ItemJob job;
  if (!start_item_job(call, job)) return;
  job.call = std::make_shared<CommandCall>(std::move(call));
  tasks.spawn([job, paths = std::move(paths).value()] {
    const std::vector<TrashPlace> places = current_trash_places();
    std::string restored = "[";
    const ItemStep step = [&](const std::string& path, std::vector<EntryFailure>& failures) {
      if (place_holding(path, places) == nullptr) {
        failures.push_back({path, FileRefusal{Refusal::not_in_trash, path}});
        return false;
      }
      auto back = restore_entry(path);
      if (!back.ok()) {
        failures.push_back({path, back.error()});
        return false;
      }
      if (restored.size() > 1) restored += ',';
      restored +=
          "{\"trashedPath\":" + json_string(path) + ",\"path\":" + json_string(back.value()) + "}";
      return true;
    };
    std::vector<std::string> done;
    std::vector<EntryFailure> failures;
    job.run(paths, step, done, failures);
    std::move(job.call->reply)
        .resolve("{\"restored\":" + restored + "],\"failed\":" + failures_json(failures) + "}");
  });
}

// Deletes the items named (delete_from_trash) or every item (empty_trash) for good.
void start_delete(CommandCall call, TaskSpawner& tasks, bool every_item) {
  std::vector<std::string> named;
  if (!every_item) {
    auto paths = read_path_list(call.args, call.name, "paths");
    if (!paths.ok()) return reject(call, paths.error());
    named = std::move(paths).value();
  }
  ItemJob job;
  if (!start_item_job(call, job)) return;
  job.call = std::make_shared<CommandCall>(std::move(call));
  tasks.spawn([job, every_item, named = std::move(named)] {
    const std::vector<TrashPlace> places = current_trash_places();
    const std::vector<std::string> paths = every_item ? trash_item_paths(places) : named;
    const ItemStep step = [&](const std::string& path, std::vector<EntryFailure>& failures) {
      return delete_trash_item(path, places, failures);
    };
    std::vector<std::string> done;
    std::vector<EntryFailure> failures;
    job.run(paths, step, done, failures);
    if (every_item) remove_orphan_trash_info(places);
    std::move(job.call->reply)
        .resolve("{\"deleted\":" + strings_json(done) + ",\"failed\":" + failures_json(failures) +
                 "}");
  });
}

}  // namespace

std::string trash_place_json(std::string_view items_key) {
  // The home trash is made when missing, so that the page can watch it from the start.
  const std::string home = home_trash_path();
  for (const std::string& folder : {home + "/files", home + "/info"}) {
    make_private_folders(folder);
  }
  std::string json = "{";
  if (items_key != "items") json += "\"current_path\":" + json_string(kTrashAddress) + ",";
  json += json_string(items_key) + ":[";
  bool first = true;
  for (const TrashItem& item : list_trash_items(current_trash_places())) {
    if (!first) json += ',';
    first = false;
    json += trash_item_json(item);
  }
  return json + "],\"homeTrash\":" + json_string(home + "/files") + "}";
}

bool is_trash_command(std::string_view name) {
  for (std::string_view known :
       {"list_trash", "count_trash", "restore_from_trash", "delete_from_trash", "empty_trash"}) {
    if (name == known) return true;
  }
  return false;
}

void dispatch_trash_command(CommandCall call, TaskSpawner& tasks) {
  if (call.name == "restore_from_trash") return start_restore(std::move(call), tasks);
  if (call.name == "delete_from_trash") return start_delete(std::move(call), tasks, false);
  if (call.name == "empty_trash") return start_delete(std::move(call), tasks, true);
  void (*run)(CommandCall&) = nullptr;
  if (call.name == "list_trash") {
    run = run_list;
  } else if (call.name == "count_trash") {
    run = run_count;
  } else {
    return reject(call, unknown_command_text(call.name));
  }
  auto owned = std::make_shared<CommandCall>(std::move(call));
  tasks.spawn([owned, run] { run(*owned); });
}

}  // namespace tarnwick
