// Lists a large directory with open_dir and writes its answer, beside `ls` on the same
// directory: the listing with every row's size, time and type against `ls -lU
// --time-style=+%s`, which reads the same for each entry, and the listing of kinds alone against
// `ls -f`; prints the median times and their ratios.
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

double time_ls_long(const std::string& directory) {
  return bench::time_program({"ls", "-lU", "--time-style=+%s", directory.c_str()});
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
  std::vector<double> ours, theirs, listing_only, compact, detailed, detailed_listing, long_ls;
  std::size_t bytes = 0, entries = 0, detailed_bytes = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    auto listing = tarnwick::open_dir(directory, nullptr, tarnwick::ListingDetail::kinds);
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

    // The listing the program answers with: every row's size, time and type, in the form the
    // page gets.
    start = Clock::now();
    auto details = tarnwick::open_dir(directory);
    detailed_listing.push_back(milliseconds_since(start));
    const tarnwick::PageValue detailed_value = tarnwick::listing_value(details.value());
    detailed.push_back(milliseconds_since(start));
    detailed_bytes = detailed_value.text.size();
    long_ls.push_back(time_ls_long(directory));
  }
  const double our_median = median(ours), their_median = median(theirs);
  std::printf("listing %zu entries (%zu bytes of JSON), median of %d rounds\n", entries, bytes,
              rounds);
  std::printf(
      "  open_dir, kinds only, + JSON: %.1f ms (listing alone %.1f ms, with the compact form the"
      " page gets instead of the JSON %.1f ms)\n",
      our_median, median(listing_only), median(compact));
  std::printf("  ls -f:           %.1f ms\n", their_median);
  std::printf("  ratio ours/ls -f: %.2f (target at most 1.1)\n", our_median / their_median);
  std::printf(
      "  open_dir with size, time and type + the compact form the page gets (%zu bytes): %.1f ms"
      " (listing alone %.1f ms)\n",
      detailed_bytes, median(detailed), median(detailed_listing));
  std::printf("  ls -lU --time-style=+%%s: %.1f ms\n", median(long_ls));
  std::printf("  ratio details/ls -lU: %.2f (target at most 1.0)\n",
              median(detailed) / median(long_ls));
  std::printf("  what details cost: %.1f ms more than the kinds alone, %.2f us per entry\n",
              median(detailed) - median(compact),
              1000.0 * (median(detailed) - median(compact)) / static_cast<double>(entries));
  return 0;
}
