// Times the recursive search on a large generated tree beside `find` and `fdfind` on the same
// tree, all with standard output to /dev/null, and measures the events an empty query sends.
//
//   bench_search generate DIRECTORY   builds the tree (about 500,000 entries)
//   bench_search DIRECTORY [ROUNDS]   prints median times, ratios and event figures
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/memory_reuse.hpp"
#include "core/search.hpp"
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
constexpr int kFilesPerFolder = 122;
constexpr const char* kQuery = "report";

int generate(const std::string& root) {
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
    for (int file = 0; file < kFilesPerFolder; ++file, ++serial) {
      char name[64];
      std::snprintf(name, sizeof name, "%s-%07ld.txt", serial % 100 == 0 ? "report" : "document",
                    serial);
      close(openat(directory, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    close(directory);
  }
  return 0;
}

// Takes events as the window would: one copy of each payload, queued and dropped.
class MeasuringEmitter : public tarnwick::EventEmitter {
 public:
  explicit MeasuringEmitter(Clock::time_point start) : start_(start) {}
  std::optional<std::string> emit_all(std::string_view, std::string_view payload) override {
    if (events == 0) first_event_ms = milliseconds_since(start_);
    std::string copy(payload);
    ++events;
    total_bytes += copy.size();
    last_bytes = copy.size();
    return std::nullopt;
  }
  std::size_t events = 0;
  std::size_t total_bytes = 0;
  std::size_t last_bytes = 0;
  double first_event_ms = 0;

 private:
  Clock::time_point start_;
};

struct SearchRun {
  double milliseconds;
  MeasuringEmitter emitter;
};

SearchRun time_search(const std::string& query, const std::string& root) {
  const auto start = Clock::now();
  SearchRun run{0, MeasuringEmitter(start)};
  auto result = tarnwick::run_search(query, root,
                                     {run.emitter, tarnwick::standard_search_output(), Clock::now});
  std::fflush(stdout);
  run.milliseconds = milliseconds_since(start);
  if (!result.ok()) {
    std::fprintf(stderr, "search failed: %s\n", result.error().c_str());
    std::exit(1);
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "generate") return generate(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [generate] DIRECTORY [ROUNDS]\n", argv[0]);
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

  // One untimed pass of each, so all start from a warm cache.
  time_search(kQuery, root);
  time_program({"find", root.c_str()});
  time_program({"fdfind", "-u", "-j1", ".", root.c_str()});

  std::vector<double> ours, find, fd;
  std::size_t matches_bytes = 0;
  for (int round = 0; round < rounds; ++round) {
    const SearchRun run = time_search(kQuery, root);
    ours.push_back(run.milliseconds);
    matches_bytes = run.emitter.last_bytes;
    find.push_back(time_program({"find", root.c_str()}));
    fd.push_back(time_program({"fdfind", "-u", "-j1", ".", root.c_str()}));
  }
  const double our_median = median(ours), find_median = median(find), fd_median = median(fd);
  std::fprintf(
      report,
      "search for \"%s\" (about 1%% of paths, final event %zu bytes), median of %d rounds\n",
      kQuery, matches_bytes, rounds);
  std::fprintf(report, "  search_files:       %8.1f ms\n", our_median);
  std::fprintf(report, "  find START:         %8.1f ms\n", find_median);
  std::fprintf(report, "  fdfind -u -j1 . :   %8.1f ms\n", fd_median);
  std::fprintf(report, "  ratio ours/find:    %8.2f (target at most 1.0)\n",
               our_median / find_median);
  std::fprintf(report, "  ratio ours/fdfind:  %8.2f\n", our_median / fd_median);

  const SearchRun everything = time_search("", root);
  std::fprintf(report, "empty query: every entry matches\n");
  std::fprintf(report, "  search_files:       %8.1f ms, %zu events, final event %zu bytes\n",
               everything.milliseconds, everything.emitter.events, everything.emitter.last_bytes);
  std::fprintf(report, "  event bytes / final event bytes: %.2f (target at most 8)\n",
               static_cast<double>(everything.emitter.total_bytes) /
                   static_cast<double>(everything.emitter.last_bytes));
  std::fprintf(report, "  time to first event: %.3f ms\n", everything.emitter.first_event_ms);
  std::fclose(report);
  return 0;
}
