// Copies one large file and a folder of many small files with the core's copy job, beside `cp`
// and `cp -r` of the same, and moves many files to the trash, beside `gio trash` of the same
// files; prints the median times and their ratios.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/memory_reuse.hpp"
#include "core/copy_job.hpp"
#include "core/file_operations.hpp"
#include "core/trash.hpp"
#include "timing.hpp"

namespace {

using bench::Clock;
using bench::median;
using bench::milliseconds_since;

// Removes a file or a whole folder, and does nothing when the path is absent, so it can run before
// the first round. lstat rather than stat makes a dangling symbolic link count as present.
void remove_tree(const std::string& path) {
  std::vector<tarnwick::EntryFailure> failures;
  struct stat status;
  if (lstat(path.c_str(), &status) == 0) tarnwick::delete_entry(path, failures);
}

// Creates the file or empties an existing one, then writes it in steps of at most 1 MiB: 1 GiB
// takes 1,024 full steps, and a file of 1,024 bytes a single short one.
void write_file(const std::string& path, std::size_t bytes) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<char> block(std::size_t{1} << 20);
  for (std::size_t at = 0; at < block.size(); ++at) block[at] = static_cast<char>(at * 31 + 7);
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t step = left < block.size() ? left : block.size();
    block[0] = static_cast<char>(left);  // no two blocks alike
    // A short write counts as a failure too and ends the benchmark, since a file of the wrong size
    // would falsify the times.
    if (write(descriptor, block.data(), step) != static_cast<ssize_t>(step)) {
      std::perror(path.c_str());
      std::exit(1);
    }
    left -= step;
  }
  close(descriptor);
}

// A folder of `count` files of `bytes` bytes each.
void make_small_files(const std::string& folder, int count, std::size_t bytes) {
  mkdir(folder.c_str(), 0755);
  for (int number = 0; number < count; ++number) {
    write_file(folder + "/file-" + std::to_string(number) + ".txt", bytes);
  }
}

// Copies `source` into the existing folder `destination` and gives the milliseconds taken. The
// clock stops before the report is checked, so the checks cost nothing in the figure.
double time_copy(const std::string& source, const std::string& destination) {
  const auto start = Clock::now();
  const tarnwick::TransferReport report =
      tarnwick::run_transfer({tarnwick::TransferKind::copy, {source}, destination}, {});
  const double elapsed = milliseconds_since(start);
  // One source was asked for, so exactly one must be done, even when it is a folder of 10,000
  // files. A failed copy ends the run rather than entering the median.
  if (report.stopped || !report.failures.empty() || report.done.size() != 1) {
    std::fprintf(stderr, "the copy job failed\n");
    std::exit(1);
  }
  return elapsed;
}

// A ratio below 1 means the program was faster: medians of 90 ms and 100 ms print 0.90. The target
// is only printed beside it and does not affect the exit status.
void print(const char* what, const std::vector<double>& ours, const char* reference,
           const std::vector<double>& theirs, double target) {
  const double our_median = median(ours), their_median = median(theirs);
  std::printf(
      "%s\n  tarnwick: %.1f ms\n  %s: %.1f ms\n  ratio tarnwick/%s: %.2f (target at most %.1f)\n",
      what, our_median, reference, their_median, reference, our_median / their_median, target);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_FOLDER [ROUNDS]\n", argv[0]);
    return 2;
  }
  // Set before the first timed run, so that every round is measured under the same setting.
  tarnwick::keep_freed_memory_for_reuse();
  const std::string work = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  // Whatever already stands at WORK_FOLDER is deleted here, so the argument must name a folder
  // that can be lost.
  remove_tree(work);
  mkdir(work.c_str(), 0755);
  const std::string ours = work + "/ours", theirs = work + "/theirs";

  // One file of 1 GiB.
  write_file(work + "/big.bin", std::size_t{1} << 30);
  std::vector<double> big_ours, big_cp;
  for (int round = 0; round < rounds; ++round) {
    // Both runs copy into these folders, which are made anew each round and removed after it, so
    // no copy meets the result of an earlier one.
    mkdir(ours.c_str(), 0755);
    mkdir(theirs.c_str(), 0755);
    // Each run starts with nothing left to write back, and they take turns at going first.
    const auto ours_run = [&] {
      // Runs before time_copy starts its clock, so the wait for the disk is not part of the time.
      sync();
      big_ours.push_back(time_copy(work + "/big.bin", ours));
    };
    const auto cp_run = [&] {
      sync();
      big_cp.push_back(bench::time_program({"cp", (work + "/big.bin").c_str(), theirs.c_str()}));
    };
    if (round % 2 == 0) {
      ours_run();
      cp_run();
    } else {
      cp_run();
      ours_run();
    }
    remove_tree(ours);
    remove_tree(theirs);
  }
  remove_tree(work + "/big.bin");
  print("copying one 1 GiB file", big_ours, "cp", big_cp, 1.1);

  // A folder of 10,000 files of 1 KiB.
  make_small_files(work + "/small", 10000, 1024);
  std::vector<double> small_ours, small_cp;
  for (int round = 0; round < rounds; ++round) {
    mkdir(ours.c_str(), 0755);
    mkdir(theirs.c_str(), 0755);
    const auto ours_run = [&] {
      sync();
      small_ours.push_back(time_copy(work + "/small", ours));
    };
    const auto cp_run = [&] {
      sync();
      small_cp.push_back(
          bench::time_program({"cp", "-r", (work + "/small").c_str(), theirs.c_str()}));
    };
    if (round % 2 == 0) {
      ours_run();
      cp_run();
    } else {
      cp_run();
      ours_run();
    }
    remove_tree(ours);
    remove_tree(theirs);
  }
  print("copying a folder of 10,000 files of 1 KiB", small_ours, "cp -r", small_cp, 1.5);

  // Moving 10,000 files to the trash, into a trash of the run's own.
  if (access("/usr/bin/gio", X_OK) != 0) {
    // The copy figures are already printed by now, so a missing gio counts as a skip with status
    // 0.
    std::printf("trashing 10,000 files: skipped, gio (libglib2.0-bin) is not installed\n");
    remove_tree(work);
    return 0;
  }
  // Set only now, as the copies need no trash. The folder lies inside the work folder, so
  // remove_tree can clear it along with the rest.
  setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
  std::vector<double> trash_ours, trash_gio;
  for (int round = 0; round < rounds; ++round) {
    // Trashing takes the files away, so each round needs new ones on both sides.
    make_small_files(ours, 10000, 16);
    make_small_files(theirs, 10000, 16);
    std::vector<std::string> paths;
    for (int number = 0; number < 10000; ++number) {
      // The leading slash lets the same name be appended to either folder's path.
      paths.push_back("/file-" + std::to_string(number) + ".txt");
    }
    sync();
    auto start = Clock::now();
    // One call per file within this process, while gio gets all the paths in one command, so its
    // time includes starting one program.
    for (const std::string& name : paths) {
      if (!tarnwick::trash_entry(ours + name).ok()) {
        std::fprintf(stderr, "trashing %s failed\n", (ours + name).c_str());
        return 1;
      }
    }
    trash_ours.push_back(milliseconds_since(start));
    // Owns the strings that `arguments` points into. It is filled completely before any c_str() is
    // taken, because growing the vector could move the strings and leave those pointers dangling.
    std::vector<std::string> their_paths;
    for (const std::string& name : paths) their_paths.push_back(theirs + name);
    std::vector<const char*> arguments{"gio", "trash"};
    for (const std::string& path : their_paths) arguments.push_back(path.c_str());
    // Writes back what the program's own trashing left, so that gio does not pay for it.
    sync();
    trash_gio.push_back(bench::time_program(arguments));
    struct stat status;
    // The time alone does not tell whether gio moved anything, so the first file is looked up:
    // finding it still in place ends the benchmark.
    if (lstat((theirs + paths[0]).c_str(), &status) == 0) {
      std::fprintf(stderr, "gio trash did not trash the files\n");
      return 1;
    }
    // The trash goes with the round, so the next one does not start with the earlier files in it.
    remove_tree(work + "/data");
    remove_tree(ours);
    remove_tree(theirs);
  }
  print("moving 10,000 files to the trash", trash_ours, "gio trash", trash_gio, 1.0);
  remove_tree(work);
  return 0;
}
