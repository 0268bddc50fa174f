// The shared bookmarks file: its lines, the folder bookmarks among them, the changes the page
// asks for, and saving the file whole through a new file renamed over it.
#include "core/bookmarks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <random>

#include "core/file_address.hpp"
#include "core/paths.hpp"
#include "util/file_descriptor.hpp"
#include "util/percent.hpp"

namespace tarnwick {

namespace {

// The path a line names, when it is a "file:" address of this computer that decodes.
std::optional<std::string> line_path(const BookmarkLine& line) {
  return local_path_of(line.uri);
}

// The address a new bookmark of `path` is written with.
std::string path_uri(std::string_view path) {
  return "file://" + percent_encoded_path(path);
}

// The folder holding `file`.
std::string folder_of_file(const std::string& file) {
  return folder_of(file);
}

// Writes all of `text` to `fd`; the error number of a failed write, or 0.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      // A signal came before any byte was written, so `text` is unchanged and the same piece is
      // tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only part: of 10 bytes with 4 written, the next round sends the remaining
    // 6.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The file a save replaces: `file` itself, or the file its symbolic link points to.
std::string replaced_file(const std::string& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return file;
  char resolved[PATH_MAX];
  // Resolves the whole chain of links to an absolute path, so that a save makes its new file in
  // the real file's folder, not the link's.
  if (::realpath(file.c_str(), resolved) == nullptr) return file;
  return resolved;
}

// One lock for the whole process, whichever file is changed; being a local static, it is made
// once, on first use, even when threads race for it.
std::mutex& change_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::vector<BookmarkLine> parse_bookmarks(std::string_view text) {
  std::vector<BookmarkLine> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A last line without a line break is still parsed: `end` is then npos, the line took all the
    // rest, and the emptied text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const auto space = line.find(' ');
    BookmarkLine bookmark;
    bookmark.uri = std::string(line.substr(0, space));
    if (space != std::string_view::npos) bookmark.label = std::string(line.substr(space + 1));
    lines.push_back(std::move(bookmark));
  }
  return lines;
}

std::string bookmarks_text(const std::vector<BookmarkLine>& lines) {
  std::string text;
  for (const BookmarkLine& line : lines) {
    text += line.uri;
    if (!line.label.empty()) text += " " + line.label;
    text += '\n';
  }
  return text;
}

std::vector<FolderBookmark> folder_bookmarks(const std::vector<BookmarkLine>& lines) {
  std::vector<FolderBookmark> folders;
  for (const BookmarkLine& line : lines) {
    auto path = line_path(line);
    if (!path) continue;
    bool seen = false;
    // Decoded paths are compared, not addresses, so two spellings of one path show once, under the
    // first line's label.
    for (const FolderBookmark& folder : folders) seen = seen || folder.path == *path;
    if (seen) continue;
    std::string name = line.label;
    if (name.empty()) name = *path == "/" ? "/" : get_file_name(*path);
    if (name.empty()) name = *path;
    // The path is moved from here, so the name has to be worked out before.
    folders.push_back({std::move(*path), std::move(name)});
  }
  return folders;
}

bool add_bookmark(std::vector<BookmarkLine>& lines, std::string_view path) {
  for (const BookmarkLine& line : lines) {
    // A line without a local path yields an empty optional, which equals no path, so foreign
    // addresses never match here or in the rename and removal below.
    if (line_path(line) == path) return false;
  }
  lines.push_back({path_uri(path), {}});
  return true;
}

bool rename_bookmark(std::vector<BookmarkLine>& lines, std::string_view path,
                     std::string_view name) {
  bool found = false;
  for (BookmarkLine& line : lines) {
    if (line_path(line) != path) continue;
    line.label = std::string(name);
    // The loop goes on after a match, so duplicate lines of the path don't keep an old label.
    found = true;
  }
  return found;
}

bool remove_bookmark(std::vector<BookmarkLine>& lines, std::string_view path) {
  const auto before = lines.size();
  std::erase_if(lines, [&](const BookmarkLine& line) { return line_path(line) == path; });
  return lines.size() != before;
}

std::string bookmarks_file_in(std::string_view config_home) {
  // Trailing slashes are dropped first: "/home/u/.config/" gives
  // "/home/u/.config/gtk-3.0/bookmarks".
  std::string file(config_home);
  while (file.size() > 1 && file.ends_with('/')) file.pop_back();
  return file + "/gtk-3.0/bookmarks";
}

Result<std::vector<BookmarkLine>, OsError> read_bookmarks(const std::string& file) {
  using Read = Result<std::vector<BookmarkLine>, OsError>;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Read::success({});
    return Read::failure(OsError{Operation::read_bookmarks, file, errno});
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      // What was read so far is dropped: a partial list passed on to change_bookmarks could be
      // saved over the complete file.
      return Read::failure(OsError{Operation::read_bookmarks, file, errno});
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return Read::success(parse_bookmarks(text));
}

std::optional<OsError> save_bookmarks(const std::string& file,
                                      const std::vector<BookmarkLine>& lines) {
  const std::string target = replaced_file(file);
  const std::string folder = folder_of_file(target);
  // Makes one level only; when the parent is missing too, the save fails with ENOENT.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return OsError{Operation::save_bookmarks, file, errno};
  }
  std::random_device random;
  std::string fresh;
  FileDescriptor fd;
  for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
    // The new file lies in the target's own folder because rename cannot move a file across file
    // systems.
    fresh = target + ".new-" + std::to_string(random() % 1000000);
    // O_EXCL makes open fail with EEXIST on a name already in use, even by a symbolic link; the
    // loop then draws another number.
    fd = FileDescriptor(
        ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0 && errno != EEXIST) return OsError{Operation::save_bookmarks, file, errno};
  }
  if (fd.get() < 0) return OsError{Operation::save_bookmarks, file, EEXIST};
  // `failure` keeps the first error; each later step runs only while it is 0, so an incomplete
  // file is never renamed into place.
  int failure = write_all(fd.get(), bookmarks_text(lines));
  // Flushed before the rename, so that after a crash the bookmarks name does not stand for data
  // that never reached the disk.
  if (failure == 0 && ::fsync(fd.get()) != 0) failure = errno;
  // release() gives up ownership, so the destructor won't close the descriptor again; after an
  // earlier failure this is skipped and the destructor closes it.
  if (failure == 0 && ::close(fd.release()) != 0) failure = errno;
  // The bookmarks file is the one file the user chose to change: it alone is replaced.
  if (failure == 0 && ::rename(fresh.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(fresh.c_str());
    return OsError{Operation::save_bookmarks, file, failure};
  }
  return std::nullopt;
}

Result<BookmarkChange, BookmarkFailure> change_bookmarks(
    const std::string& file,
    const std::function<std::optional<FileRefusal>(std::vector<BookmarkLine>&, bool& changed)>&
        change) {
  using Changed = Result<BookmarkChange, BookmarkFailure>;
  // Held across reading, changing and saving; otherwise two changes could start from the same list
  // and the later save would undo the earlier. `change` must not call change_bookmarks itself, as
  // this mutex cannot be locked twice by one thread.
  std::lock_guard guard(change_lock());
  auto lines = read_bookmarks(file);
  if (!lines.ok()) return Changed::failure(lines.error());
  std::vector<BookmarkLine> changed_lines = std::move(lines).value();
  bool changed = false;
  // A refusal returns before the save, so whatever `change` did to its copy of the lines is
  // discarded.
  if (auto refusal = change(changed_lines, changed)) return Changed::failure(*refusal);
  if (!changed) return Changed::success(BookmarkChange::unchanged);
  if (auto failure = save_bookmarks(file, changed_lines)) return Changed::failure(*failure);
  return Changed::success(BookmarkChange::saved);
}

}  // namespace tarnwick
