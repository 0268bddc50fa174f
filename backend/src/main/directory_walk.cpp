#include "main/directory_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "lib/os_error.hpp"
#include "lib/path_helpers.hpp"

namespace tarnwick {

namespace {

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A path made usable by the *at calls. The system refuses a path of PATH_MAX bytes or more in
// one call, but a deep walk builds such paths; those are opened piece by piece instead.
class AnchoredPath {
 public:
  explicit AnchoredPath(const std::string& path) {
    std::size_t start = 0;
    while (path.size() - start >= PATH_MAX) {
      const std::size_t slash = path.rfind('/', start + PATH_MAX - 2);
      if (slash == std::string::npos || slash < start) {
        error_number_ = ENAMETOOLONG;
        return;
      }
      const std::string piece = path.substr(start, slash - start + 1);
      const int next = openat(directory_, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      const int open_error = errno;
      release();
      if (next < 0) {
        error_number_ = open_error;
        return;
      }
      directory_ = next;
      start = slash + 1;
    }
    rest_ = path.substr(start);
    if (rest_.empty() && start > 0) rest_ = ".";
  }
  ~AnchoredPath() { release(); }
  AnchoredPath(const AnchoredPath&) = delete;
  AnchoredPath& operator=(const AnchoredPath&) = delete;

  // Zero when the path could be anchored, else the failure's error number.
  int error_number() const { return error_number_; }
  int directory() const { return directory_; }
  const char* rest() const { return rest_.c_str(); }

 private:
  void release() {
    if (directory_ != AT_FDCWD) close(directory_);
    directory_ = AT_FDCWD;
  }

  int directory_ = AT_FDCWD;
  std::string rest_;
  int error_number_ = 0;
};

// fstatat on a path of any length; returns 0 or the error number.
int status_of_path(const std::string& path, int flags, struct stat& status) {
  AnchoredPath anchored(path);
  if (anchored.error_number() != 0) return anchored.error_number();
  return fstatat(anchored.directory(), anchored.rest(), &status, flags) == 0 ? 0 : errno;
}

// openat on a path of any length; returns the descriptor, or -1 with errno set.
int open_path(const std::string& path, int flags) {
  AnchoredPath anchored(path);
  if (anchored.error_number() != 0) {
    errno = anchored.error_number();
    return -1;
  }
  return openat(anchored.directory(), anchored.rest(), flags);
}

constexpr int kOpenStartFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kOpenChildFlags = kOpenStartFlags | O_NOFOLLOW;

// An entry read ahead of time from a directory whose stream was closed.
struct SpilledEntry {
  std::string name;
  unsigned char type;
};

// One directory being walked: its stream, or once the stream had to be closed, the entries
// that were left in it.
struct Frame {
  DIR* stream = nullptr;
  std::vector<SpilledEntry> spilled;
  std::size_t next_spilled = 0;
  int spill_error = 0;          // a reading failure met while spilling, reported after the entries
  std::size_t path_length = 0;  // the directory's own path is path_buffer[0, path_length)
  std::size_t prefix_length = 0;  // the path plus its "/" is path_buffer[0, prefix_length)
  std::size_t depth = 0;          // the depth of the directory's entries
};

enum class ReadOutcome { entry, end, failure };

class TreeWalk {
 public:
  TreeWalk(const std::string& start, WalkVisitor& visitor, std::size_t max_open_streams)
      : start_(start), visitor_(visitor), max_open_(max_open_streams < 1 ? 1 : max_open_streams) {}

  ~TreeWalk() {
    for (Frame& frame : frames_) close_stream(frame);
  }

  void run() {
    if (walk_start() == WalkStep::proceed) walk_frames();
  }

 private:
  // Produces the start entry and opens it when it is, or links to, a directory.
  WalkStep walk_start() {
    // Cut at its NUL, the path would name another directory: the start cannot be examined.
    if (holds_nul_byte(start_)) return visitor_.visit_error({start_, EINVAL});
    struct stat status;
    if (const int failure = status_of_path(start_, AT_SYMLINK_NOFOLLOW, status); failure != 0) {
      return visitor_.visit_error({start_, failure});
    }
    const mode_t kind = status.st_mode & S_IFMT;
    bool descend = kind == S_IFDIR;
    if (kind == S_IFLNK) {
      // The one link the walk follows; a link to anything else is an ordinary entry.
      struct stat target;
      descend = status_of_path(start_, 0, target) == 0 && S_ISDIR(target.st_mode);
    }
    const WalkEntry entry{start_, start_entry_name(start_), kind, 0};
    if (visitor_.filter(entry) == EntryFilter::prune) {
      // Only a pruned entry that is itself a directory hides its contents.
      if (kind == S_IFDIR) return WalkStep::stop;
    } else if (visitor_.visit_entry(entry) == WalkStep::stop) {
      return WalkStep::stop;
    }
    if (!descend) return WalkStep::stop;

    const int descriptor = open_path(start_, kOpenStartFlags);
    if (descriptor < 0) return visitor_.visit_error({start_, errno});
    path_buffer_ = start_;
    if (path_buffer_.empty() || path_buffer_.back() != '/') path_buffer_ += '/';
    return push_frame(descriptor, start_.size(), 1);
  }

  void walk_frames() {
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      const char* name = nullptr;
      unsigned char type = DT_UNKNOWN;
      int failure = 0;
      const ReadOutcome outcome = read_next(frame, name, type, failure);
      if (outcome == ReadOutcome::end) {
        pop_frame();
        continue;
      }
      if (outcome == ReadOutcome::failure) {
        path_buffer_.resize(frame.path_length);
        const WalkStep step = visitor_.visit_error({path_buffer_, failure});
        pop_frame();
        if (step == WalkStep::stop) return;
        continue;
      }
      if (visit_child(frame, name, type) == WalkStep::stop) return;
    }
  }

  // Produces one entry of the innermost directory and, for a directory, opens it.
  WalkStep visit_child(Frame& frame, const char* name, unsigned char type) {
    path_buffer_.resize(frame.prefix_length);
    path_buffer_ += name;
    mode_t kind = DTTOIF(type);  // 0 when the file system did not say: ask with a stat
    if (kind == 0) {
      struct stat status;
      const int failure =
          frame.stream != nullptr
              ? (fstatat(dirfd(frame.stream), name, &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno)
              : status_of_path(path_buffer_, AT_SYMLINK_NOFOLLOW, status);
      if (failure != 0) return visitor_.visit_error({path_buffer_, failure});
      kind = status.st_mode & S_IFMT;
    }
    const std::size_t depth = frame.depth;
    const WalkEntry entry{path_buffer_, std::string_view(path_buffer_).substr(frame.prefix_length),
                          kind, depth};
    if (visitor_.filter(entry) == EntryFilter::prune) return WalkStep::proceed;
    if (visitor_.visit_entry(entry) == WalkStep::stop) return WalkStep::stop;
    if (kind != S_IFDIR) return WalkStep::proceed;

    make_room_for_a_stream();
    // `frame` stays valid: nothing was pushed yet.
    const int descriptor = frame.stream != nullptr
                               ? openat(dirfd(frame.stream), name, kOpenChildFlags)
                               : open_path(path_buffer_, kOpenChildFlags);
    if (descriptor < 0) return visitor_.visit_error({path_buffer_, errno});
    const std::size_t path_length = path_buffer_.size();
    path_buffer_ += '/';
    return push_frame(descriptor, path_length, depth + 1);
  }

  WalkStep push_frame(int descriptor, std::size_t path_length, std::size_t depth) {
    DIR* stream = fdopendir(descriptor);
    if (stream == nullptr) {
      const int failure = errno;
      close(descriptor);
      path_buffer_.resize(path_length);
      return visitor_.visit_error({path_buffer_, failure});
    }
    Frame frame;
    frame.stream = stream;
    frame.path_length = path_length;
    frame.prefix_length = path_buffer_.size();
    frame.depth = depth;
    frames_.push_back(std::move(frame));
    ++open_streams_;
    return WalkStep::proceed;
  }

  void pop_frame() {
    close_stream(frames_.back());
    frames_.pop_back();
    if (oldest_open_ > frames_.size()) oldest_open_ = frames_.size();
  }

  // Keeps the open streams within the limit: the outermost one still open is read to its end
  // into memory and closed, which leaves the order of the walk unchanged.
  void make_room_for_a_stream() {
    if (open_streams_ < max_open_) return;
    Frame& outermost = frames_[oldest_open_];
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(outermost.stream);
      if (entry == nullptr) {
        outermost.spill_error = errno;
        break;
      }
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      outermost.spilled.push_back({entry->d_name, entry->d_type});
    }
    close_stream(outermost);
    ++oldest_open_;
  }

  void close_stream(Frame& frame) {
    if (frame.stream == nullptr) return;
    closedir(frame.stream);
    frame.stream = nullptr;
    --open_streams_;
  }

  // The next entry of a directory other than "." and "..", from its stream or its spilled list.
  static ReadOutcome read_next(Frame& frame, const char*& name, unsigned char& type, int& failure) {
    if (frame.stream == nullptr) {
      if (frame.next_spilled < frame.spilled.size()) {
        const SpilledEntry& entry = frame.spilled[frame.next_spilled++];
        name = entry.name.c_str();
        type = entry.type;
        return ReadOutcome::entry;
      }
      failure = frame.spill_error;
      return failure != 0 ? ReadOutcome::failure : ReadOutcome::end;
    }
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(frame.stream);
      if (entry == nullptr) {
        failure = errno;
        return failure != 0 ? ReadOutcome::failure : ReadOutcome::end;
      }
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      name = entry->d_name;
      type = entry->d_type;
      return ReadOutcome::entry;
    }
  }

  const std::string& start_;
  WalkVisitor& visitor_;
  const std::size_t max_open_;
  std::vector<Frame> frames_;
  std::size_t oldest_open_ = 0;  // frames below this index have had their streams closed
  std::size_t open_streams_ = 0;
  std::string path_buffer_;  // the path of the entry being visited, shared by every frame
};

}  // namespace

std::string describe_walk_error(const WalkError& error) {
  if (!error.path) return os_error_text(error.error_number);
  return "IO error for operation on " + to_utf8_lossy(*error.path) + ": " +
         os_error_text(error.error_number);
}

std::string_view start_entry_name(std::string_view path) {
  // Scan the "/"-separated pieces backwards, skipping empty pieces and ".".
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view piece = path.substr(begin, end - begin);
    if (!piece.empty() && piece != ".") return piece == ".." ? path : piece;
    if (slash == std::string_view::npos) break;
    end = slash;
  }
  return path;
}

void walk_directory_tree(const std::string& start, WalkVisitor& visitor,
                         std::size_t max_open_streams) {
  TreeWalk(start, visitor, max_open_streams).run();
}

}  // namespace tarnwick
