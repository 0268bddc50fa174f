// Copying and moving entries into a folder: the whole job with its totals, progress, cancel,
// and a choice for each conflict; nothing is replaced unless that choice says so, a failed or
// cancelled file leaves no partial copy, and a move removes a source only once its copy is on
// disk.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/file_operations.hpp"

namespace tarnwick {

/// Whether a job copies or moves.
enum class TransferKind { copy, move };

/// What to do when an entry of the job meets a taken name in the destination.
enum class ConflictChoice {
  ask,        // ask through the job's hook, entry by entry
  replace,    // put the new entry in the taken name's place, once it is complete
  skip,       // leave both as they are
  keep_both,  // give the new entry a free name, "report (2).pdf"
  merge,      // folders only: copy or move the folder's entries into the one there
};

/// What the job does about one conflict.
enum class ConflictAction { ask, replace, skip, keep_both, merge };

/// Decides a conflict from the choice for files (`file_choice`) and for folders
/// (`folder_choice`): a folder meeting a folder takes the folder choice ("replace" is never one
/// for folders: it asks); anything else takes the file choice, where "merge" means keep both.
ConflictAction decide_conflict(ConflictChoice file_choice, ConflictChoice folder_choice,
                               bool source_is_folder, bool target_is_folder);

/// One conflict as the job asks about it.
struct Conflict {
  std::string source;
  std::string target;
  bool source_is_folder = false;
  bool target_is_folder = false;
};

/// The answer to one conflict question.
struct ConflictAnswer {
  ConflictChoice choice = ConflictChoice::skip;  // never ask
  bool apply_to_all = false;  // the same for every later conflict of this kind (file/folder)
};

/// How far a job is.
struct TransferProgress {
  std::uint64_t items_done = 0;
  std::uint64_t items_total = 0;
  std::uint64_t bytes_done = 0;
  std::uint64_t bytes_total = 0;
  std::string current;  // the path being copied or moved
};

/// What a job is asked to do.
struct TransferRequest {
  TransferKind kind = TransferKind::copy;
  std::vector<std::string> sources;  // absolute paths; each one's entry is never followed
  std::string destination;           // the absolute path of the folder they go into
  ConflictChoice files = ConflictChoice::ask;
  ConflictChoice folders = ConflictChoice::ask;
};

/// How a job reports and is steered while it runs.
struct TransferHooks {
  const std::atomic<bool>* cancel = nullptr;              // set: the job stops at its next step
  std::function<void(const TransferProgress&)> progress;  // at most every interval, and at the end
  std::chrono::milliseconds progress_interval{100};
  std::function<ConflictAnswer(const Conflict&)> ask;  // for ConflictChoice::ask; none: skip
};

/// One source done whole, and where it went.
struct TransferDone {
  std::string source;
  std::string target;
};

/// What a job did.
struct TransferReport {
  TransferProgress progress;
  std::vector<TransferDone> done;      // sources copied or moved whole
  std::vector<std::string> skipped;    // entries left alone because of a conflict choice
  std::vector<EntryFailure> failures;  // entries that failed or were passed over, and why
  bool cancelled = false;
  std::optional<FileOpError> stopped;  // what ended the job early (a full disk, into itself)
};

/// Runs a copy or move job: refuses it before writing anything when a folder would go into
/// itself or below itself, counts the items and bytes, then handles each source. Copying into
/// the folder a source came from makes a copy with a free name; moving there does nothing. A
/// move within one file system is a rename; across file systems a copy, each file's source
/// removed once its copy is complete and flushed (fsync), and a folder's once empty. Links are
/// copied as links; FIFOs, sockets and devices are passed over with a failure; permissions
/// and modification times are kept. A full disk (or quota, or read-only file system) stops the
/// job; any other failure is one entry's and the rest go on.
TransferReport run_transfer(const TransferRequest& request, const TransferHooks& hooks);

}  // namespace tarnwick
