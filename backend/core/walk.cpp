#include "core/walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "core/directory.hpp"
#include "core/paths.hpp"

namespace tarnwick {

namespace {

// An entry read ahead of time from a directory whose stream was closed.
struct SpilledEntry {
  std::string name;
  mode_t kind;
  int kind_error;
};

// One directory being walked: its open stream, or once the stream had to be closed, the
// entries that were left in it.
struct Frame {
  std::optional<Directory> directory;
  std::vector<SpilledEntry> spilled;
  std::size_t next_spilled = 0;
  int spill_error = 0;          // a reading failure met while spilling, reported after the entries
  std::size_t path_length = 0;  // the directory's own path is path_buffer[0, path_length)
  std::size_t prefix_length = 0;  // the path plus its "/" is path_buffer[0, prefix_length)
  std::size_t depth = 0;          // the depth of the directory's entries
};

class TreeWalk : private WalkParent {
 public:
  TreeWalk(const std::string& start, WalkVisitor& visitor, std::size_t max_open_streams,
           BeneathResolution resolution)
      : start_(start),
        visitor_(visitor),
        max_open_(max_open_streams < 1 ? 1 : max_open_streams),
        resolution_(resolution) {}

  std::optional<OsError> run() {
    if (walk_start() == WalkStep::proceed) walk_frames();
    return std::move(start_failure_);
  }

 private:
  WalkStep report(const std::string& path, int error_number) {
    return visitor_.visit_error({Operation::walk, path, error_number});
  }

  // Reports a failure that keeps the walk from examining or reading its start.
  WalkStep report_start(int error_number) {
    start_failure_ = OsError{Operation::walk, start_, error_number};
    return report(start_, error_number);
  }

  // Produces the start entry and opens it when it is, or links to, a directory.
  WalkStep walk_start() {
    // Cut at its NUL, the path would name another directory: the start cannot be examined.
    if (holds_nul_byte(start_)) return report_start(EINVAL);
    struct stat status;
    if (const int failure = status_of_path(start_, AT_SYMLINK_NOFOLLOW, status); failure != 0) {
      return report_start(failure);
    }
    const mode_t kind = status.st_mode & S_IFMT;
    bool descend = kind == S_IFDIR;
    if (kind == S_IFLNK) {
      // The one link the walk follows; a link to anything else is an ordinary entry.
      struct stat target;
      descend = status_of_path(start_, 0, target) == 0 && S_ISDIR(target.st_mode);
    }
    const WalkEntry entry{start_, start_entry_name(start_), kind, 0, nullptr};
    if (visitor_.filter(entry) == EntryFilter::prune) {
      // Only a pruned entry that is itself a directory hides its contents.
      if (kind == S_IFDIR) return WalkStep::stop;
    } else if (visitor_.visit_entry(entry) == WalkStep::stop) {
      return WalkStep::stop;
    }
    if (!descend) return WalkStep::stop;

    // Everything below the start is opened beneath this descriptor, so that a name swapped for
    // a link while the walk runs cannot lead it anywhere else.
    auto root = open_directory_path(start_);
    if (!root.ok()) return report_start(root.error());
    root_ = std::move(root).value();
    auto directory = Directory::open(root_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!directory.ok()) return report_start(directory.error());
    path_buffer_ = start_;
    if (path_buffer_.empty() || path_buffer_.back() != '/') path_buffer_ += '/';
    below_start_ = path_buffer_.size();
    push_frame(std::move(directory).value(), start_.size(), 1);
    return WalkStep::proceed;
  }

  void walk_frames() {
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      DirectoryEntry entry;
      int failure = 0;
      const DirectoryRead outcome = read_next(frame, entry, failure);
      if (outcome == DirectoryRead::end) {
        pop_frame();
        continue;
      }
      if (outcome == DirectoryRead::failure) {
        path_buffer_.resize(frame.path_length);
        const WalkStep step = report(path_buffer_, failure);
        pop_frame();
        if (step == WalkStep::stop) return;
        continue;
      }
      if (visit_child(frame, entry) == WalkStep::stop) return;
    }
  }

  // Produces one entry of the innermost directory and, for a directory, opens it.
  WalkStep visit_child(Frame& frame, const DirectoryEntry& child) {
    path_buffer_.resize(frame.prefix_length);
    path_buffer_ += child.name;
    if (child.kind == 0) return report(path_buffer_, child.kind_error);
    const std::size_t depth = frame.depth;
    const WalkEntry entry{path_buffer_, std::string_view(path_buffer_).substr(frame.prefix_length),
                          child.kind, depth, this};
    if (visitor_.filter(entry) == EntryFilter::prune) return WalkStep::proceed;
    if (visitor_.visit_entry(entry) == WalkStep::stop) return WalkStep::stop;
    if (child.kind != S_IFDIR) return WalkStep::proceed;

    // Spilling may close the innermost stream itself; the directory is then opened by its
    // path below the start. `frame` stays valid: nothing was pushed yet.
    make_room_for_a_stream();
    auto directory =
        frame.directory
            ? Directory::open_entry(frame.directory->descriptor(),
                                    path_buffer_.c_str() + frame.prefix_length)
            : Directory::open_beneath(
                  root_.get(), std::string_view(path_buffer_).substr(below_start_), resolution_);
    if (!directory.ok()) return report(path_buffer_, directory.error());
    const std::size_t path_length = path_buffer_.size();
    path_buffer_ += '/';
    push_frame(std::move(directory).value(), path_length, depth + 1);
    return WalkStep::proceed;
  }

  // The directory holding the entry being visited, an entry of the innermost frame: its
  // stream's descriptor, or once the stream was closed, the directory opened again beneath the
  // start (O_PATH, no stream), kept while that frame's entries are visited.
  int descriptor() override {
    const std::size_t index = frames_.size() - 1;
    const Frame& frame = frames_.back();
    if (frame.directory) return frame.directory->descriptor();
    if (reopened_frame_ != index) {
      reopened_frame_ = index;
      const std::string_view relative =
          frame.path_length > below_start_
              ? std::string_view(path_buffer_)
                    .substr(below_start_, frame.path_length - below_start_)
              : std::string_view(".");
      auto opened = open_path_beneath(root_.get(), relative, resolution_);
      reopened_ = opened.ok() ? std::move(opened).value() : FileDescriptor();
    }
    return reopened_.valid() ? reopened_.get() : -1;
  }

  void push_frame(Directory directory, std::size_t path_length, std::size_t depth) {
    Frame frame;
    frame.directory.emplace(std::move(directory));
    frame.path_length = path_length;
    frame.prefix_length = path_buffer_.size();
    frame.depth = depth;
    frames_.push_back(std::move(frame));
    ++open_streams_;
  }

  void pop_frame() {
    if (reopened_frame_ == frames_.size() - 1) {
      reopened_frame_ = kNoFrame;
      reopened_.reset();
    }
    close_stream(frames_.back());
    frames_.pop_back();
    if (oldest_open_ > frames_.size()) oldest_open_ = frames_.size();
  }

  // Keeps the open streams within the limit: the outermost one still open is read to its end
  // into memory and closed, which leaves the order of the walk unchanged.
  void make_room_for_a_stream() {
    if (open_streams_ < max_open_) return;
    Frame& outermost = frames_[oldest_open_];
    DirectoryEntry entry;
    for (;;) {
      const DirectoryRead outcome = outermost.directory->read(entry, outermost.spill_error);
      if (outcome != DirectoryRead::entry) break;
      outermost.spilled.push_back({std::string(entry.name), entry.kind, entry.kind_error});
    }
    close_stream(outermost);
    ++oldest_open_;
  }

  void close_stream(Frame& frame) {
    if (!frame.directory) return;
    frame.directory.reset();
    --open_streams_;
  }

  // The next entry of a directory, from its stream or its spilled list.
  static DirectoryRead read_next(Frame& frame, DirectoryEntry& entry, int& failure) {
    if (frame.directory) return frame.directory->read(entry, failure);
    if (frame.next_spilled < frame.spilled.size()) {
      const SpilledEntry& spilled = frame.spilled[frame.next_spilled++];
      entry = {spilled.name, spilled.kind, spilled.kind_error};
      return DirectoryRead::entry;
    }
    failure = frame.spill_error;
    return failure != 0 ? DirectoryRead::failure : DirectoryRead::end;
  }

  const std::string& start_;
  WalkVisitor& visitor_;
  const std::size_t max_open_;
  const BeneathResolution resolution_;
  FileDescriptor root_;          // the start directory, held for the whole walk
  std::size_t below_start_ = 0;  // path_buffer_[below_start_, ...) is relative to root_
  std::vector<Frame> frames_;
  std::size_t oldest_open_ = 0;  // frames below this index have had their streams closed
  std::size_t open_streams_ = 0;
  std::string path_buffer_;  // the path of the entry being visited, shared by every frame
  std::optional<OsError> start_failure_;
  static constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);
  std::size_t reopened_frame_ = kNoFrame;  // the index of the frame whose directory is reopened_
  FileDescriptor reopened_;  // a closed frame's directory, held (O_PATH) to examine its entries
};

}  // namespace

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

EntryStatus examine_walk_entry(const WalkEntry& entry, StatusDetail detail) {
  if (entry.depth == 0) return examine_path(std::string(entry.path), detail);
  const int parent = entry.parent != nullptr ? entry.parent->descriptor() : -1;
  if (parent < 0) {
    EntryStatus status;
    status.error = EBADF;
    return status;
  }
  return examine_entry(parent, entry.name.data(), detail);
}

std::optional<OsError> walk_directory_tree(const std::string& start, WalkVisitor& visitor,
                                           std::size_t max_open_streams,
                                           BeneathResolution resolution) {
  return TreeWalk(start, visitor, max_open_streams, resolution).run();
}

}  // namespace tarnwick
