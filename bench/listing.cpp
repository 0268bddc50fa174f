// Lists a large directory with open_dir and writes its JSON answer, beside `ls -f` on the
// same directory, and prints the median times and their ratio.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/memory_reuse.hpp"
#include "core/listing.hpp"
#include "timing.hpp"

namespace {

using bench::Clock;
using bench::median;
using bench::milliseconds_since;

double time_ls(const std::string& directory) {
  return bench::time_program({"ls", "-f", directory.c_str()});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY [ROUNDS]\n", argv[0]);
    return 2;
  }
  // The program itself runs with this setting; see its entry point.
  tarnwick::keep_freed_memory_for_reuse();
  const std::string directory = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  std::vector<double> ours, theirs, listing_only, compact;
  std::size_t bytes = 0, entries = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    auto listing = tarnwick::open_dir(directory);
    const double listed = milliseconds_since(start);
    if (!listing.ok()) {
      std::fprintf(stderr, "%s\n", tarnwick::error_text(listing.error()).c_str());
      return 1;
    }
    const std::string json = tarnwick::to_json(listing.value());
    ours.push_back(milliseconds_since(start));
    listing_only.push_back(listed);
    // What the program hands the page instead: the listing's compact form.
    const auto encoding = Clock::now();
    const tarnwick::PageValue value = tarnwick::listing_value(listing.value());
    compact.push_back(listed + milliseconds_since(encoding));
    bytes = json.size();
    entries = listing.value().file_data.size();
    theirs.push_back(time_ls(directory));
  }
  const double our_median = median(ours), their_median = median(theirs);
  std::printf("listing %zu entries (%zu bytes of JSON), median of %d rounds\n", entries, bytes,
              rounds);
  std::printf(
      "  open_dir + JSON: %.1f ms (listing alone %.1f ms, with the compact form the page"
      " gets instead of the JSON %.1f ms)\n",
      our_median, median(listing_only), median(compact));
  std::printf("  ls -f:           %.1f ms\n", their_median);
  std::printf("  ratio ours/ls -f: %.2f (target at most 1.5)\n", our_median / their_median);
  return 0;
}
