// Searching a folder tree for a query: the names a search prunes, where it writes its diagnostic
// lines, and `run_search`.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_call.hpp"
#include "core/running_searches.hpp"
#include "core/search_events.hpp"
#include "core/search_match.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// True when the name is valid UTF-8, not empty, and begins with ".".
bool is_hidden(std::string_view name);

/// True when the name is valid UTF-8 and is exactly "node_modules".
bool is_node_module(std::string_view name);

/// True when the name is valid UTF-8 and is exactly the OneDrive sync folder "OneDrive-Varnholtem".
bool is_onedrive(std::string_view name);

/// True when a search drops the entry with this name, and all below it: is_hidden (unless
/// `include_hidden`), is_node_module and is_onedrive tried in that order.
bool is_pruned(std::string_view name, bool include_hidden = false);

/// Where a search writes its diagnostic lines.
class SearchOutput {
 public:
  virtual ~SearchOutput() = default;
  /// Takes a block of whole lines, each ending in a newline, for standard output.
  virtual void write_lines(std::string_view lines) = 0;
  /// Takes one line, without its newline, for standard error.
  virtual void write_error(std::string_view line) = 0;
  /// Whether the walked paths are wanted at all: not when nobody reads them line by line.
  virtual bool wants_walked_paths() const { return true; }
};

/// The process's standard output and standard error, shared by every search; it takes no
/// walked paths when standard output is the session's journal.
SearchOutput& standard_search_output();

/// What a search reaches outside itself: the emitter, its line output, the flag that stops it
/// and the name its page gave it.
struct SearchContext {
  EventEmitter& emitter;
  SearchOutput& output;
  const StopFlag* stop = nullptr;                       // none: the search always runs to its end
  std::optional<std::string> search_id = std::nullopt;  // carried by every payload when set
  MatchRule rule = {};          // the full-path rule unless the page chose another
  bool include_hidden = false;  // walks hidden folders and produces hidden entries
  std::chrono::milliseconds piece_gap = kPieceGap;  // see SearchEvents
};

/// Runs one search to its end: walks `path`, writes every produced path as a line (control
/// characters and backslashes escaped), sends the entries that match `query` by the context's
/// rule (QueryMatcher) as "incoming-data" events, then writes "Done searching". Once the stop flag
/// is set the walk ends at its next item and the search ends as if the walk were over: the last
/// events carry the matches found so far. Fails with "Error getting data: " and the emitter's text
/// when an emit fails, and, once the stream has ended, with the walk's error line when the start
/// cannot be examined or, for a directory, read.
Result<NoValue> run_search(const std::string& query, const std::string& path,
                           SearchContext context);

}  // namespace tarnwick
