// Timing helpers shared by the benchmark programs.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

/// Milliseconds from `start` to now.
inline double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The middle value (the upper one of an even count).
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

/// Runs a program found on PATH with its output to /dev/null and returns its wall time.
inline double time_program(std::vector<const char*> arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  arguments.push_back(nullptr);
  const auto start = Clock::now();
  pid_t child;
  if (posix_spawnp(&child, arguments[0], &actions, nullptr, const_cast<char**>(arguments.data()),
                   environ) != 0) {
    std::perror(arguments[0]);
    std::exit(1);
  }
  int status;
  waitpid(child, &status, 0);
  const double elapsed = milliseconds_since(start);
  posix_spawn_file_actions_destroy(&actions);
  return elapsed;
}

}  // namespace bench
