// Helpers for the search and walk tests: the order a correct walk keeps, the count of open
// directories, and the tree the search tests share.
#include "tests/core/search_test_support.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "tests/support/fixture_tree.hpp"

namespace tarnwick::testing {

namespace {

// Reads the whole directory into a list first and recurses only afterwards, so each child is
// followed at once by its own subtree. A directory that cannot be opened adds nothing below its
// own path.
void add_subtree(const std::string& directory, std::vector<std::string>& paths) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return;
  // A start of "/" already ends in a slash; adding another would give "//etc" instead of "/etc".
  const std::string prefix = directory.back() == '/' ? directory : directory + "/";
  std::vector<std::pair<std::string, bool>> children;
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    // lstat looks at the link itself, so a link to a directory is listed but not entered, which
    // also keeps link cycles from recursing forever. An entry whose lstat fails is still listed,
    // as a non-directory.
    const bool is_directory =
        lstat((prefix + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    children.emplace_back(prefix + name, is_directory);
  }
  // Closed before the recursion, so one stream is open at a time however deep the tree goes.
  closedir(stream);
  for (const auto& [path, is_directory] : children) {
    paths.push_back(path);
    if (is_directory) add_subtree(path, paths);
  }
}

}  // namespace

std::vector<std::string> read_order_paths(const std::string& start) {
  std::vector<std::string> paths;
  struct stat status;
  // With lstat, a start that is a broken link still yields its own path; only a start that cannot
  // be examined gives an empty list.
  if (lstat(start.c_str(), &status) != 0) return paths;
  paths.push_back(start);
  struct stat target;
  if (stat(start.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) add_subtree(start, paths);
  return paths;
}

std::vector<std::string> keep_only(const std::vector<std::string>& ordered,
                                   const std::vector<std::string>& wanted) {
  const std::set<std::string> wanted_set(wanted.begin(), wanted.end());
  std::vector<std::string> kept;
  std::copy_if(ordered.begin(), ordered.end(), std::back_inserter(kept),
               [&](const std::string& path) { return wanted_set.count(path) > 0; });
  return kept;
}

std::size_t count_open_directories() {
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    const int descriptor = std::atoi(entry->d_name);
    struct stat status;
    // The listing's own descriptor is a directory too and shows up in /proc/self/fd, so it is left
    // out of the count.
    if (descriptor != dirfd(listing) && fstat(descriptor, &status) == 0 &&
        S_ISDIR(status.st_mode)) {
      ++count;
    }
  }
  closedir(listing);
  return count;
}

void make_search_tree(const std::string& root) {
  make_basic_tree(root);
  make_file(root + "/.config/settings.json", "{}");
  make_file(root + "/project/node_modules/pkg/index.js");
  make_file(root + "/project/src/app.js");
  make_file(root + "/project/src/node_modules/dep.js");
  make_file(root + "/project/Node_modules/kept.js");
  make_file(root + "/project/lib/node_modules");
  make_file(root + "/cloud/OneDrive-Varnholtem/sync.txt");
  make_file(root + "/cloud/OneDrive-Elsewhere/doc.txt");
  make_dir(root + "/links");
  // Relative targets resolve from links/, so "../docs" means docs/ under the root.
  make_link("../docs", root + "/links/to_dir");
  make_link("../readme.md", root + "/links/to_file");
  make_link("missing", root + "/links/broken");
  make_link("../docs", root + "/links/.hidden_link");
  make_link("../docs", root + "/links/node_modules");
  make_dir(root + "/special");
  mkfifo((root + "/special/pipe").c_str(), 0644);
  std::string level = root + "/nest";
  for (int depth = 1; depth <= kNestLevels; ++depth) {
    char name[8];
    std::snprintf(name, sizeof name, "/d%02d", depth);
    level += name;
    make_file(level + "/f");
  }
}

// Must build names exactly as make_search_tree does. Twelve levels give 1 + 2 * 12 = 25 paths,
// with each level's f before the next level, which need not be the order the system reads them.
std::vector<std::string> nest_paths(const std::string& root) {
  std::vector<std::string> paths{root + "/nest"};
  std::string level = root + "/nest";
  for (int depth = 1; depth <= kNestLevels; ++depth) {
    char name[8];
    std::snprintf(name, sizeof name, "/d%02d", depth);
    level += name;
    paths.push_back(level);
    paths.push_back(level + "/f");
  }
  return paths;
}

}  // namespace tarnwick::testing
