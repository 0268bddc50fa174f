// Searching a folder tree: the walk's visitor, which prunes, matches, writes the diagnostic lines
// and hands each match to the search's stream.
#include "core/search.hpp"

#include <optional>
#include <utility>

#include "core/errors.hpp"
#include "core/paths.hpp"
#include "core/walk.hpp"
#include "util/journal_stream.hpp"
#include "util/standard_output.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

namespace {

// Standard output gets the walked paths in blocks of about this size, never a part of a line.
constexpr std::size_t kOutputBlockBytes = 64 * 1024;

class StandardSearchOutput : public SearchOutput {
 public:
  void write_lines(std::string_view lines) override { write_output_lines(lines); }
  void write_error(std::string_view line) override { write_error_line(line); }
  // A journal keeps every line for good: a search from home would fill it with paths.
  bool wants_walked_paths() const override { return !standard_output_is_journal(); }
};

// The record of a match: its name, the path text, `is_dot_file` false, the real path when the
// text cannot spell it, its kind and details from one examination of the entry itself (not of
// its path text, which may have lost bytes that were not UTF-8), and whether it is a link.
FileData search_record(std::string_view path_text, const WalkEntry& entry) {
  FileData record;
  record.name = get_file_name(path_text);
  record.full_path = std::string(path_text);
  const EntryStatus status = examine_walk_entry(entry, StatusDetail::details);
  record.kind = classify_entry(entry.kind, status);
  record.is_dot_file = false;
  if (path_text != entry.path) record.path_bytes = std::string(entry.path);
  record.size = status.size;
  record.modified_ms = status.modified_ms;
  record.type = entry_content_type(entry.name, entry.kind, status.kind, status.permissions);
  record.is_link = entry.kind == S_IFLNK;
  return record;
}

// The steps of a search for each walk item: write the path, match it, send the matches.
class SearchVisitor : public WalkVisitor {
 public:
  SearchVisitor(std::string_view query, std::string_view start, SearchContext& context)
      : matcher_(query, start, context.rule),
        include_hidden_(context.include_hidden),
        output_(context.output),
        stop_(context.stop),
        events_(context.emitter, context.search_id, context.stop, context.piece_gap),
        walked_paths_(context.output.wants_walked_paths()) {
    block_.reserve(kOutputBlockBytes + 4096);
  }

  // A stopped search lets the next entry through, to end the walk there.
  EntryFilter filter(const WalkEntry& entry) override {
    if (stopped()) return EntryFilter::produce;
    return is_pruned(entry.name, include_hidden_) ? EntryFilter::prune : EntryFilter::produce;
  }

  WalkStep visit_entry(const WalkEntry& entry) override {
    if (stopped()) return WalkStep::stop;
    std::string lossy;
    std::string_view text = entry.path;
    if (!is_valid_utf8(text)) {
      lossy = to_utf8_lossy(text);
      text = lossy;
    }
    if (walked_paths_) write_line(text);
    emit_failure_ = matcher_.matches(entry, text) ? events_.add_match(search_record(text, entry))
                                                  : events_.poll();
    return emit_failure_ ? WalkStep::stop : WalkStep::proceed;
  }

  WalkStep visit_error(const OsError& error) override {
    if (stopped()) return WalkStep::stop;
    // Keep the two streams in order for a reader watching both.
    flush_lines();
    output_.write_error(walk_error_line(error));
    return WalkStep::proceed;
  }

  // Ends the search: unless an emit failed, the last events and then "Done searching"; the
  // lines still buffered are written either way.
  std::optional<std::string> finish() {
    if (!emit_failure_) {
      emit_failure_ = events_.finish();
      if (!emit_failure_) block_ += "Done searching\n";
    }
    flush_lines();
    return emit_failure_;
  }

 private:
  bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  // A path holding a line break or another control character cannot pass for more lines.
  void write_line(std::string_view line) {
    append_escaped_line(block_, line);
    if (block_.size() >= kOutputBlockBytes) flush_lines();
  }

  void flush_lines() {
    if (block_.empty()) return;
    output_.write_lines(block_);
    block_.clear();
  }

  QueryMatcher matcher_;
  bool include_hidden_;
  SearchOutput& output_;
  const StopFlag* stop_;
  SearchEvents events_;
  std::string block_;
  std::optional<std::string> emit_failure_;
  bool walked_paths_;
};

}  // namespace

bool is_hidden(std::string_view name) {
  return !name.empty() && name.front() == '.' && is_valid_utf8(name);
}

// Equal to an ASCII literal means valid UTF-8 too.
bool is_node_module(std::string_view name) {
  return name == "node_modules";
}

bool is_onedrive(std::string_view name) {
  return name == "OneDrive-Varnholtem";
}

bool is_pruned(std::string_view name, bool include_hidden) {
  return (!include_hidden && is_hidden(name)) || is_node_module(name) || is_onedrive(name);
}

SearchOutput& standard_search_output() {
  static StandardSearchOutput output;
  return output;
}

Result<NoValue> run_search(const std::string& query, const std::string& path,
                           SearchContext context) {
  SearchVisitor visitor(query, path, context);
  const std::optional<OsError> start_failure = walk_directory_tree(path, visitor);
  if (auto failure = visitor.finish()) return Result<NoValue>::failure(emit_error_text(*failure));
  // A start that cannot be read is a failed search, not one without matches; a stopped search
  // ends as a finished one does.
  const bool stopped = context.stop != nullptr && context.stop->load();
  if (start_failure && !stopped)
    return Result<NoValue>::failure(search_start_error_text(*start_failure));
  return Result<NoValue>::success(NoValue{});
}

}  // namespace tarnwick
