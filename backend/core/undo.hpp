// Undoing a finished file operation from the record of what it did: each entry goes back where
// it was, never over anything that took its old place meanwhile.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/file_operations.hpp"

namespace tarnwick {

/// What the operation to undo did.
enum class UndoKind {
  create_folder,  // made `now`; undone by moving it to the trash
  rename,         // renamed `before` to `now`; undone by renaming it back
  trash,          // moved `before` to the trash as `now`; undone by restoring it
  copy,           // copied `before` to `now`; undone by moving the copy to the trash
  move,           // moved `before` to `now`; undone by moving it back
};

/// One entry of an operation: where it was before (empty for a new folder) and where it is now.
struct UndoItem {
  std::string before;
  std::string now;
};

/// Why one entry cannot be undone, judged from whether paths exist (`exists`, links not
/// followed): undo_gone when `now` is no longer there, undo_taken when `before` must be
/// reused and something else is there; nothing when it can be tried.
std::optional<FileRefusal> undo_refusal(UndoKind kind, const UndoItem& item,
                                        const std::function<bool(const std::string&)>& exists);

/// Undoes each item: checked first (undo_refusal), then done with calls that refuse to replace
/// (RENAME_NOREPLACE, the trash's O_EXCL); a move across file systems goes back as a move job.
/// Gives the items undone; the others are added to `failures`.
std::vector<UndoItem> undo_items(UndoKind kind, const std::vector<UndoItem>& items,
                                 std::vector<EntryFailure>& failures);

}  // namespace tarnwick
