#pragma once

#include <string>
#include <string_view>

#include "main/command_call.hpp"
#include "main/command_result.hpp"
#include "main/file_data.hpp"
#include "main/search_events.hpp"

namespace tarnwick {

/// Where a search writes its diagnostic lines.
class SearchOutput {
 public:
  virtual ~SearchOutput() = default;
  /// Takes a block of whole lines, each ending in a newline, for standard output.
  virtual void write_lines(std::string_view lines) = 0;
  /// Takes one line, without its newline, for standard error.
  virtual void write_error(std::string_view line) = 0;
};

/// The process's standard output and standard error, shared by every search.
SearchOutput& standard_search_output();

/// What a search reaches outside itself: the emitter, its line output and a steady clock.
struct SearchContext {
  AppHandle& app;
  SearchOutput& output;
  SteadyClock clock;
};

/// The record of a search match: its name, the path text, its kind ("unknown" when it cannot
/// be classified) and `is_dot_file` false.
FileData search_record(std::string_view path_text, mode_t kind);

/// Runs one search to its end: walks `path`, writes every produced path as a line, sends the
/// entries whose path text contains `query` as "incoming-data" events, then writes
/// "Done searching". Fails with "Error getting data: " and the emitter's text when an emit
/// fails.
CommandResult<NoValue> run_search(const std::string& query, const std::string& path,
                                  SearchContext context);

}  // namespace tarnwick
