// Opening a file with the desktop's launcher: starting xdg-open, waiting for it, and keeping the
// start of its error output.
#include "core/launcher.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "core/paths.hpp"
#include "util/file_descriptor.hpp"

extern char** environ;

namespace tarnwick {

namespace {

// How many bytes of the launcher's error output are kept: enough for its first line.
constexpr std::size_t kKeptErrorBytes = kLauncherLineBytes + 2;

// Reads both pipes until the launcher has exited and the pipes are at their end, keeping the
// first kKeptErrorBytes of its error output in `error_start` and throwing the rest away. A
// program the launcher started may keep the pipes open for as long as it runs, so once the
// launcher itself has exited only what is already there is read. Gives the launcher's wait
// status, or -1 with errno set when waiting failed.
int drain_and_wait(pid_t child, FileDescriptor& output, FileDescriptor& error,
                   std::string& error_start) {
  std::array<char, 4096> buffer;
  bool exited = false;
  int status = 0;
  for (;;) {
    std::array<pollfd, 2> waiting{};
    nfds_t count = 0;
    for (FileDescriptor* stream : {&output, &error}) {
      if (stream->get() >= 0) waiting[count++] = pollfd{stream->get(), POLLIN, 0};
    }
    if (count == 0) break;
    const int ready = poll(waiting.data(), count, exited ? 0 : 100);
    if (ready < 0 && errno != EINTR) break;
    for (nfds_t i = 0; ready > 0 && i < count; ++i) {
      if (waiting[i].revents == 0) continue;
      const bool is_error = waiting[i].fd == error.get();
      const ssize_t read_bytes = read(waiting[i].fd, buffer.data(), buffer.size());
      if (read_bytes > 0) {
        if (is_error && error_start.size() < kKeptErrorBytes) {
          const auto kept =
              std::min(static_cast<std::size_t>(read_bytes), kKeptErrorBytes - error_start.size());
          error_start.append(buffer.data(), kept);
        }
        continue;
      }
      if (read_bytes < 0 && errno == EINTR) continue;
      (is_error ? error : output).reset();
    }
    if (exited && ready <= 0) break;
    if (!exited) {
      const pid_t reaped = waitpid(child, &status, WNOHANG);
      if (reaped < 0 && errno != EINTR) return -1;
      exited = reaped == child;
    }
  }
  while (!exited) {
    const pid_t reaped = waitpid(child, &status, 0);
    if (reaped < 0 && errno != EINTR) return -1;
    exited = reaped == child;
  }
  return status;
}

constexpr const char* kLauncher = "xdg-open";

// The target of the link at `path` when the link leads nowhere (its target, or a link on the
// way, does not exist); nothing when `path` is not a link or its target exists.
std::optional<std::string> dangling_link_target(const std::string& path) {
  struct stat own;
  if (lstat(path.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return std::nullopt;
  struct stat followed;
  if (stat(path.c_str(), &followed) == 0 || errno != ENOENT) return std::nullopt;
  std::string target(static_cast<std::size_t>(own.st_size > 0 ? own.st_size : 256), '\0');
  while (true) {
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);  // the link changed since lstat, or reports no size
  }
}

std::string launcher_argument(std::string_view path) {
  if (!path.empty() && path.front() == '-') return "./" + std::string(path);
  return std::string(path);
}

}  // namespace

Result<std::string, OpenFileError> open_file(const std::string& path) {
  using Answer = Result<std::string, OpenFileError>;
  const auto failure = [&path](int error_number) {
    return Answer::failure(OsError{Operation::open_file, path, error_number});
  };
  // The launcher would get the path cut at the NUL, and so open another file.
  if (holds_nul_byte(path)) return failure(EINVAL);
  // The launcher's own complaint about a link to nothing names neither the link nor its target.
  if (std::optional<std::string> target = dangling_link_target(path)) {
    return Answer::failure(DanglingLink{path, std::move(*target)});
  }

  int output_pipe[2], error_pipe[2];
  if (pipe2(output_pipe, O_CLOEXEC) != 0) return failure(errno);
  FileDescriptor output_read(output_pipe[0]), output_write(output_pipe[1]);
  if (pipe2(error_pipe, O_CLOEXEC) != 0) return failure(errno);
  FileDescriptor error_read(error_pipe[0]), error_write(error_pipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error_write.get(), STDERR_FILENO);

  std::string program(kLauncher);
  std::string argument = launcher_argument(path);
  char* arguments[] = {program.data(), argument.data(), nullptr};
  pid_t child;
  const int spawned = posix_spawnp(&child, kLauncher, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  output_write.reset();
  error_write.reset();
  if (spawned != 0) return failure(spawned);

  std::string error_start;
  const int status = drain_and_wait(child, output_read, error_read, error_start);
  if (status < 0) return failure(errno);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return Answer::success("Successfully opened file");
  }
  if (WIFSIGNALED(status)) {
    return Answer::failure(
        LauncherFailure{LauncherFailure::End::signal, WTERMSIG(status), std::move(error_start)});
  }
  return Answer::failure(LauncherFailure{LauncherFailure::End::exit_status, WEXITSTATUS(status),
                                         std::move(error_start)});
}

}  // namespace tarnwick
