// Recording what a tree holds, entry by entry (each folder's mode, each link's target, each file's
// mode, size and content hash), and reading a file back whole.
#include "tests/support/tree_snapshot.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace tarnwick::testing {

namespace {

// Walks a tree depth first and records what it finds in one map, keyed by path relative to the
// root, so that two snapshots can be compared directly. The walk starts with an empty relative
// path and calls itself for each folder, adding to the same map; regular files are read whole
// through read_file to be hashed.
void add_below(const std::string& root, const std::string& relative, TreeSnapshot& snapshot) {
  const std::string folder = relative.empty() ? root : root + "/" + relative;
  DIR* stream = opendir(folder.c_str());
  if (stream == nullptr) {
    // The trailing slash keeps this note apart from the folder's own entry: an unreadable folder
    // "a" gives "a" with its mode and also "a/".
    snapshot[relative + "/"] = "unreadable";
    return;
  }
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string inner = relative.empty() ? name : relative + "/" + name;
    const std::string path = root + "/" + inner;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) continue;
    // The mode is written in decimal, so permissions 0755 appear as 493.
    const std::string mode = std::to_string(status.st_mode & 07777);
    if (S_ISDIR(status.st_mode)) {
      snapshot[inner] = "dir " + mode;
      add_below(root, inner, snapshot);
    } else if (S_ISLNK(status.st_mode)) {
      char target[4096];
      const ssize_t length = readlink(path.c_str(), target, sizeof target);
      // readlink adds no terminating null, so its return value bounds the text; a failure (-1)
      // gives an empty target.
      snapshot[inner] = "link " + std::string(target, length > 0 ? length : 0);
    } else if (S_ISREG(status.st_mode)) {
      snapshot[inner] = "file " + mode + " " + std::to_string(status.st_size) + " " +
                        std::to_string(std::hash<std::string>{}(read_file(path)));
    } else {
      snapshot[inner] = "special " + mode;
    }
  }
  closedir(stream);
}

}  // namespace

TreeSnapshot snapshot_tree(const std::string& root) {
  TreeSnapshot snapshot;
  add_below(root, "", snapshot);
  return snapshot;
}

std::string read_file(const std::string& path) {
  std::string content;
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return "<unreadable>";
  char buffer[65536];
  for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;) {
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return content;
}

bool exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

}  // namespace tarnwick::testing
