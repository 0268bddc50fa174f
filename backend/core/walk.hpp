#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/directory.hpp"
#include "core/errors.hpp"

namespace tarnwick {

/// The directory holding a walk entry, reached only when asked for.
class WalkParent {
 public:
  virtual ~WalkParent() = default;
  /// An open descriptor of the directory, valid during the visitor call; -1 when it cannot be
  /// had (its stream was closed to keep within the limit, and opening it again failed).
  virtual int descriptor() = 0;
};

/// One entry the walk reaches; its views are valid only during the visitor call.
struct WalkEntry {
  std::string_view path;         // the start path as given, then names joined with one "/"
  std::string_view name;         // the entry's own name (for the start, see start_entry_name)
  mode_t kind;                   // the entry's own S_IFMT type bits; links are not followed
  std::size_t depth;             // 0 for the start entry
  WalkParent* parent = nullptr;  // the directory holding it; none for the start
};

/// Examines a walk entry during the visitor call that received it, following a link: relative
/// to its parent directory by its own name (the start entry by its path), so that no path text
/// is rebuilt for it, whatever bytes the path holds.
EntryStatus examine_walk_entry(const WalkEntry& entry, StatusDetail detail);

/// The name the walk gives its start entry: the last name of the path, ignoring a trailing "/"
/// and "." components; the whole path text when there is no last name ("/", ".", "a/..").
std::string_view start_entry_name(std::string_view path);

/// Whether an entry is produced or dropped; a dropped directory is not walked into.
enum class EntryFilter { produce, prune };

/// Whether the walk goes on after a visitor call.
enum class WalkStep { proceed, stop };

/// Receives the walk's items in order.
class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  /// Decides, before it is produced, whether an entry is produced at all.
  virtual EntryFilter filter(const WalkEntry& entry) = 0;
  /// Receives an entry that passed the filter.
  virtual WalkStep visit_entry(const WalkEntry& entry) = 0;
  /// Receives a failure (always Operation::walk, with the path it concerns), in the place of
  /// the walk where it happened.
  virtual WalkStep visit_error(const OsError& error) = 0;
};

/// The most directory streams a walk keeps open at once (besides one descriptor of its start).
inline constexpr std::size_t kMaxOpenDirectoryStreams = 10;

/// Walks the tree at `start` depth first, pre-order, each directory's entries in the order the
/// system reads them, without following links (except a start path that links to a directory).
/// Below the start no name is ever resolved through a link: a directory that has become a link
/// since it was read is reported as an error (ELOOP), not followed. A directory that cannot be
/// opened is produced and then reported as an error. Needs no recursion, so any depth is fine;
/// `max_open_streams` must be at least 1, and `resolution` says how directories read ahead are
/// opened again beneath the start. Returns the failure, also reported to the visitor, that kept
/// the walk from examining its start or, for a directory, from reading it; nothing otherwise.
std::optional<OsError> walk_directory_tree(
    const std::string& start, WalkVisitor& visitor,
    std::size_t max_open_streams = kMaxOpenDirectoryStreams,
    BeneathResolution resolution = BeneathResolution::automatic);

}  // namespace tarnwick
