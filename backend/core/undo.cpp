// Undoing a finished file operation, entry by entry, each put back only where nothing took its
// place.
#include "core/undo.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/copy_job.hpp"
#include "core/directory.hpp"
#include "core/trash.hpp"

namespace tarnwick {

// Asks `exists` instead of the disk, so the decision depends on nothing but its arguments. A
// missing `now` is reported first, even when `before` is taken too.
std::optional<FileRefusal> undo_refusal(UndoKind kind, const UndoItem& item,
                                        const std::function<bool(const std::string&)>& exists) {
  if (!exists(item.now)) return FileRefusal{Refusal::undo_gone, item.now};
  // Undoing a new folder or a copy moves `now` to the trash and puts nothing at `before`; a copy's
  // `before` is its source and normally still exists, so testing it would refuse the undo.
  const bool reuses_before =
      kind == UndoKind::rename || kind == UndoKind::trash || kind == UndoKind::move;
  if (reuses_before && exists(item.before)) return FileRefusal{Refusal::undo_taken, item.before};
  return std::nullopt;
}

namespace {

bool path_exists(const std::string& path) {
  struct stat status;
  // A link counts as existing even when its target is gone. Any failure to examine the path counts
  // as not existing.
  return status_of_path(path, AT_SYMLINK_NOFOLLOW, status) == 0;
}

// Renames `from` to `to` (any folders of one file system), refusing to replace.
int rename_back(const std::string& from, const std::string& to) {
  auto source = place_of(from);
  if (!source.ok()) return source.error();
  auto target = place_of(to);
  if (!target.ok()) return target.error();
  // RENAME_NOREPLACE makes the kernel refuse with EEXIST if something appeared at `to` after
  // undo_refusal looked, so nothing is overwritten in between.
  if (renameat2(source.value().folder.get(), source.value().name.c_str(),
                target.value().folder.get(), target.value().name.c_str(), RENAME_NOREPLACE) != 0) {
    return errno;
  }
  return 0;
}

// Nothing returned means the item was undone.
std::optional<FileOpError> undo_one(UndoKind kind, const UndoItem& item) {
  switch (kind) {
    case UndoKind::create_folder:
    case UndoKind::copy: {
      auto trashed = trash_entry(item.now);
      if (!trashed.ok()) return trashed.error();
      return std::nullopt;
    }
    case UndoKind::trash: {
      auto restored = restore_entry(item.now);
      if (!restored.ok()) return restored.error();
      return std::nullopt;
    }
    case UndoKind::rename:
    case UndoKind::move: {
      const int failure = rename_back(item.now, item.before);
      if (failure == 0) return std::nullopt;
      // Only EXDEV leads on to the move job; EEXIST and the rest are final.
      if (failure != EXDEV) return OsError{Operation::rename, item.now, failure};
      // Another file system: a move job into the old folder, under the old name.
      auto before = place_of(item.before);
      auto now = place_of(item.now);
      if (!before.ok() || !now.ok()) {
        return OsError{Operation::move, item.now, before.ok() ? now.error() : before.error()};
      }
      // The job is given a target folder but no new name, so it can only bring back an entry whose
      // name is unchanged. Going from "/mnt/b.txt" to "/home/a.txt" ends here with EXDEV.
      if (now.value().name != before.value().name) {
        return OsError{Operation::move, item.now, EXDEV};
      }
      const TransferReport report = run_transfer({TransferKind::move,
                                                  {item.now},
                                                  before.value().folder_path,
                                                  ConflictChoice::skip,
                                                  ConflictChoice::skip},
                                                 {});
      // The order matters: a stop or a failure explains itself, and only when neither happened
      // does an empty `done` mean that the entry was skipped because its old place was taken.
      if (report.stopped) return *report.stopped;
      if (!report.failures.empty()) return report.failures.front().error;
      if (report.done.empty()) return FileRefusal{Refusal::undo_taken, item.before};
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<UndoItem> undo_items(UndoKind kind, const std::vector<UndoItem>& items,
                                 std::vector<EntryFailure>& failures) {
  std::vector<UndoItem> undone;
  for (const UndoItem& item : items) {
    // Each item is checked right before its own undo, so the check sees what undoing the earlier
    // items changed. A refused or failed item does not stop those after it.
    if (auto refusal = undo_refusal(kind, item, path_exists)) {
      failures.push_back({item.now, *refusal});
      continue;
    }
    if (auto failure = undo_one(kind, item)) {
      failures.push_back({item.now, *failure});
      continue;
    }
    undone.push_back(item);
  }
  return undone;
}

}  // namespace tarnwick
