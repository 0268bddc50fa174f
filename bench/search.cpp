// Times the recursive search on a large generated tree beside `find` and `fdfind` on the same
// tree, all with standard output to /dev/null, and measures the events an empty query sends.
//
//   bench_search generate DIRECTORY [FILES]  builds the tree: 4,096 folders of FILES files each
//                                            (122 by default: about 500,000 entries)
//   bench_search DIRECTORY [ROUNDS]          prints median times, ratios and event figures
//   bench_search walk DIRECTORY [ROUNDS]     prints the empty query's median time, its matches
//                                            and the plain JSON size of its final list
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/memory_reuse.hpp"
#include "core/search.hpp"
#include "tests/support/compact_reader.hpp"
#include "timing.hpp"

namespace {

using bench::Clock;
using bench::median;
using bench::milliseconds_since;
using bench::time_program;

// Folders 8 wide and 4 deep; each innermost folder holds this many files, every hundredth a
// "report" so that the timed query matches about 1% of the paths.
constexpr int kFanOut = 8;
constexpr int kDepth = 4;
constexpr int kDefaultFilesPerFolder = 122;
constexpr const char* kQuery = "report";
constexpr const char* kGlob = "report-*.txt";  // the same 1%, as a glob over the whole name

int generate(const std::string& root, int files_per_folder) {
  long serial = 0;
  std::vector<int> digits(kDepth, 0);
  const long folders = [] {
    long count = 1;
    for (int level = 0; level < kDepth; ++level) count *= kFanOut;
    return count;
  }();
  for (long folder = 0; folder < folders; ++folder) {
    std::string path = root;
    for (int level = 0, rest = static_cast<int>(folder); level < kDepth; ++level) {
      path += "/folder-" + std::to_string(rest % kFanOut);
      rest /= kFanOut;
      mkdir(path.c_str(), 0755);
    }
    const int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    for (int file = 0; file < files_per_folder; ++file, ++serial) {
      char name[64];
      std::snprintf(name, sizeof name, "%s-%07ld.txt", serial % 100 == 0 ? "report" : "document",
                    serial);
      close(openat(directory, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    close(directory);
  }
  return 0;
}

// Takes the pieces of a search's stream as a page that keeps up would, each at once, and counts
// them.
class MeasuringEmitter : public tarnwick::EventEmitter {
 public:
  explicit MeasuringEmitter(Clock::time_point start) : start_(start) {}
  std::unique_ptr<tarnwick::EventStream> open_stream(std::string_view, std::string) override {
    return std::make_unique<Stream>(*this);
  }

  std::size_t pieces = 0;
  std::size_t total_bytes = 0;
  double first_piece_ms = 0;
  std::vector<std::string> kept;  // the pieces' texts, when asked to keep them
  bool keep = false;

 private:
  class Stream : public tarnwick::EventStream {
   public:
    explicit Stream(MeasuringEmitter& emitter) : emitter_(emitter) {}
    bool ready() const override { return true; }
    bool wait_until_ready(std::chrono::milliseconds) override { return ready(); }
    std::optional<std::string> send(tarnwick::PageValue piece, bool) override {
      if (emitter_.pieces == 0) emitter_.first_piece_ms = milliseconds_since(emitter_.start_);
      ++emitter_.pieces;
      emitter_.total_bytes += piece.text.size();
      if (emitter_.keep) emitter_.kept.push_back(std::move(piece.text));
      return std::nullopt;
    }

   private:
    MeasuringEmitter& emitter_;
  };

  Clock::time_point start_;
};

struct SearchRun {
  double milliseconds;
  MeasuringEmitter emitter;
};

// The rule the page asks for: names, any case and accents.
constexpr tarnwick::MatchRule kNameRule{.names = true, .fold = true};

SearchRun time_search(const std::string& query, const std::string& root, bool keep = false,
                      tarnwick::MatchRule rule = {}) {
  const auto start = Clock::now();
  SearchRun run{0, MeasuringEmitter(start)};
  run.emitter.keep = keep;
  auto result = tarnwick::run_search(
      query, root, {run.emitter, tarnwick::standard_search_output(), nullptr, std::nullopt, rule});
  std::fflush(stdout);
  run.milliseconds = milliseconds_since(start);
  if (!result.ok()) {
    std::fprintf(stderr, "search failed: %s\n", result.error().c_str());
    std::exit(1);
  }
  return run;
}

// The matches of kept pieces and the plain JSON size of their whole list.
std::pair<std::size_t, std::size_t> final_list(const std::vector<std::string>& pieces) {
  std::size_t matches = 0, bytes = 1;  // "[" and, per record, its JSON and a "," or "]"
  std::string json;
  for (const std::string& piece : pieces) {
    const auto records = tarnwick::testing::read_compact_records(piece);
    if (!records) {
      std::fprintf(stderr, "a piece is not in the compact form\n");
      std::exit(1);
    }
    for (const tarnwick::FileData& record : *records) {
      json.clear();
      tarnwick::append_json(json, record);
      bytes += json.size() + 1;
      ++matches;
    }
  }
  return {matches, matches == 0 ? 2 : bytes};
}

// The empty query's time, matches and final list size, for the window's flood benchmark; names
// matched as the page's search box asks, so the window's search finds the same matches.
int walk(const std::string& root, int rounds, std::FILE* report) {
  time_search("", root, false, kNameRule);
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round)
    times.push_back(time_search("", root, false, kNameRule).milliseconds);
  const SearchRun kept = time_search("", root, true, kNameRule);
  const auto [matches, bytes] = final_list(kept.emitter.kept);
  std::fprintf(report, "walk %.1f ms, %zu matches, final list %zu bytes of JSON\n", median(times),
               matches, bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "generate") {
    return generate(argv[2], argc > 3 ? std::atoi(argv[3]) : kDefaultFilesPerFolder);
  }
  const bool walk_only = argc >= 3 && std::string(argv[1]) == "walk";
  if (walk_only) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [generate|walk] DIRECTORY [ROUNDS]\n", argv[0]);
    return 2;
  }
  // The program itself runs with this setting; see its entry point.
  tarnwick::keep_freed_memory_for_reuse();
  const std::string root = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  // The report goes to the real standard output; the searches write theirs to /dev/null.
  std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  const int null_output = open("/dev/null", O_WRONLY);
  dup2(null_output, STDOUT_FILENO);
  close(null_output);
  if (walk_only) return walk(root, rounds, report);

  // One untimed pass of each, so all start from a warm cache.
  time_search(kQuery, root);
  time_program({"find", root.c_str()});
  time_program({"fdfind", "-u", "-j1", ".", root.c_str()});
  const char* find_details[] = {"find", root.c_str(), "-printf", "%s %T@ %p\n"};
  time_program({find_details[0], find_details[1], find_details[2], find_details[3]});

  std::vector<double> ours, find, fd, find_printf, every_match;
  for (int round = 0; round < rounds; ++round) {
    const SearchRun run = time_search(kQuery, root);
    ours.push_back(run.milliseconds);
    find.push_back(time_program({"find", root.c_str()}));
    fd.push_back(time_program({"fdfind", "-u", "-j1", ".", root.c_str()}));
    find_printf.push_back(
        time_program({find_details[0], find_details[1], find_details[2], find_details[3]}));
  }
  // Every entry a match, each with its size, time and type, as find prints them for every
  // entry.
  for (int round = 0; round < rounds; ++round) {
    every_match.push_back(time_search("", root).milliseconds);
  }
  const double our_median = median(ours), find_median = median(find), fd_median = median(fd);
  std::fprintf(report, "search for \"%s\" (about 1%% of paths), median of %d rounds\n", kQuery,
               rounds);
  std::fprintf(report, "  search_files:       %8.1f ms\n", our_median);
  std::fprintf(report, "  find START:         %8.1f ms\n", find_median);
  std::fprintf(report, "  fdfind -u -j1 . :   %8.1f ms\n", fd_median);
  std::fprintf(report, "  ratio ours/find:    %8.2f (target at most 1.0)\n",
               our_median / find_median);
  std::fprintf(report, "  ratio ours/fdfind:  %8.2f\n", our_median / fd_median);
  const double printf_median = median(find_printf);
  std::fprintf(report, "  find START -printf '%%s %%T@ %%p\\n': %8.1f ms\n", printf_median);
  std::fprintf(report,
               "  ratio ours (matches with size, time and type)/find -printf: %8.2f (target at"
               " most 1.0)\n",
               our_median / printf_median);
  std::fprintf(report,
               "  every entry a match with its details: %8.1f ms, ratio to find -printf %.2f\n",
               median(every_match), median(every_match) / printf_median);

  // The page's rule: the name, ignoring case and accents, beside the tools' own
  // case-blind name searches; then a glob beside find's.
  const std::string pattern = std::string("*") + kQuery + "*";
  const char* const find_iname[] = {"find", root.c_str(), "-iname", pattern.c_str()};
  const char* const fd_ignore[] = {"fdfind", "-i", "-u", "-j1", kQuery, root.c_str()};
  const char* const find_glob[] = {"find", root.c_str(), "-name", kGlob};
  const auto run_tool = [](const auto& arguments) {
    return time_program(std::vector<const char*>(std::begin(arguments), std::end(arguments)));
  };
  time_search(kQuery, root, false, kNameRule);
  run_tool(find_iname);
  run_tool(fd_ignore);
  run_tool(find_glob);
  std::vector<double> named, globbed, iname, fd_i, find_named;
  for (int round = 0; round < rounds; ++round) {
    named.push_back(time_search(kQuery, root, false, kNameRule).milliseconds);
    iname.push_back(run_tool(find_iname));
    fd_i.push_back(run_tool(fd_ignore));
    globbed.push_back(time_search(kGlob, root, false, kNameRule).milliseconds);
    find_named.push_back(run_tool(find_glob));
  }
  const double named_median = median(named), glob_median = median(globbed);
  std::fprintf(report, "name search \"%s\" ignoring case and accents, median of %d rounds\n",
               kQuery, rounds);
  std::fprintf(report, "  search_files:       %8.1f ms\n", named_median);
  std::fprintf(report, "  find -iname '%s':   %8.1f ms\n", pattern.c_str(), median(iname));
  std::fprintf(report, "  fdfind -i -u -j1 %s: %8.1f ms\n", kQuery, median(fd_i));
  std::fprintf(report, "  ratio ours/find -iname:  %8.2f (target at most 0.75)\n",
               named_median / median(iname));
  std::fprintf(report, "  ratio ours/fdfind -i:    %8.2f (target at most 0.6)\n",
               named_median / median(fd_i));
  std::fprintf(report, "glob search \"%s\" ignoring case and accents, median of %d rounds\n", kGlob,
               rounds);
  std::fprintf(report, "  search_files:       %8.1f ms\n", glob_median);
  std::fprintf(report, "  find -name '%s': %8.1f ms\n", kGlob, median(find_named));
  std::fprintf(report, "  ratio ours/find -name:   %8.2f (target at most 0.75)\n",
               glob_median / median(find_named));

  // The same 1% of entries cross under either rule, in the same bytes.
  const SearchRun by_path = time_search(kQuery, root, true);
  const SearchRun by_name = time_search(kQuery, root, true, kNameRule);
  const std::size_t path_matches = final_list(by_path.emitter.kept).first;
  const std::size_t name_matches = final_list(by_name.emitter.kept).first;
  std::fprintf(report,
               "1%% query on the wire: full-path rule %zu matches, %zu bytes sent; name rule %zu "
               "matches, %zu bytes sent; ratio %.2f (target 1.00, unchanged)\n",
               path_matches, by_path.emitter.total_bytes, name_matches, by_name.emitter.total_bytes,
               static_cast<double>(by_name.emitter.total_bytes) /
                   static_cast<double>(by_path.emitter.total_bytes));

  // Every match crosses once, in the compact form, to a page that takes each piece at once (a
  // page that falls behind pauses the walk rather than letting pieces pile up).
  const SearchRun at_once = time_search("", root, true);
  const auto [matches, final_bytes] = final_list(at_once.emitter.kept);
  std::fprintf(report, "empty query: every entry matches (%zu), final list %zu bytes of JSON\n",
               matches, final_bytes);
  std::fprintf(report,
               "  page taking each piece at once: %8.1f ms, %zu pieces, bytes sent / final list"
               " JSON %.2f (target at most 1.1)\n",
               at_once.milliseconds, at_once.emitter.pieces,
               static_cast<double>(at_once.emitter.total_bytes) / static_cast<double>(final_bytes));
  std::fprintf(report, "  time to first piece: %.3f ms\n", at_once.emitter.first_piece_ms);
  std::fclose(report);
  return 0;
}
