// The small tree of awkward names that the message fuzzer's commands list and search, made in a
// temporary folder before fuzzing starts.
#include "fuzz/fuzz_tree.hpp"

#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tarnwick::fuzzing {

namespace {

std::string temporary_root;  // holds tree/ and the empty bin/
std::string tree_root;       // the working directory, as the system resolves it

[[noreturn]] void give_up(const std::string& what) {
  std::perror(what.c_str());
  std::abort();
}

void make_directory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) give_up("mkdir " + path);
}

void make_file(const std::string& path, std::string_view content = {}) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0) give_up("create " + path);
  if (!content.empty() && write(descriptor, content.data(), content.size()) < 0) {
    give_up("write " + path);
  }
  close(descriptor);
}

void make_link(const std::string& target, const std::string& path) {
  if (symlink(target.c_str(), path.c_str()) != 0) give_up("symlink " + path);
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;
}

void remove_temporary_root() {
  if (!temporary_root.empty()) nftw(temporary_root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Names that have broken pages and scripts elsewhere: markup, quotes, script terminators,
// line separators, invalid UTF-8 and pruned names.
void fill_tree() {
  make_directory("docs");
  make_file("docs/readme.txt", "hello\n");
  make_file("docs/.hidden");
  make_file("docs/line\nbreak");
  make_file("docs/quote\"double'single");
  make_file("docs/back\\slash");
  make_file(
      "docs/sep\xE2\x80\xA8"
      "arator\xE2\x80\xA9");
  make_file("docs/<script>alert(1)<img src=x onerror=alert(2)>");
  make_file("docs/');alert(1);(' ${alert(3)}`");
  make_file("docs/bad\xFF\xFE utf8\xC0\xAF");
  make_file("docs/-dash");
  make_file("docs/" + std::string(255, 'n'));
  make_directory("docs/node_modules");
  make_file("docs/node_modules/index.js");
  make_directory("docs/OneDrive-Varnholtem");
  make_file("docs/OneDrive-Varnholtem/synced");
  make_directory("docs/.git");
  make_file("docs/.git/HEAD");
  make_directory("deep");
  std::string deep = "deep";
  for (int level = 0; level < 12; ++level) {
    deep += "/d" + std::to_string(level);
    make_directory(deep);
  }
  make_file(deep + "/bottom");
  // A listing of this folder is longer than the answer size above which the page parses it.
  make_directory("many");
  for (int i = 0; i < 160; ++i) make_file("many/entry-" + std::to_string(i) + "-\\'\"");
  make_link(".", "loop");
  make_link("selfloop", "selfloop");
  make_link("missing", "dangling");
  make_link("docs/readme.txt", "readme-link");
}

// Rewrites the arguments so that none of their paths depends on the working directory.
void anchor_arguments(int* argc, char*** argv) {
  char start[PATH_MAX];
  if (getcwd(start, sizeof start) == nullptr) give_up("getcwd");
  const auto absolute = [&start](std::string_view path) {
    return path.starts_with('/') ? std::string(path) : std::string(start) + "/" + std::string(path);
  };
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  bool artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    if (i > 0 && !argument.starts_with('-')) argument = absolute(argument);
    for (const std::string_view flag :
         {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="}) {
      if (argument.starts_with(flag)) {
        argument = std::string(flag) + absolute(argument.substr(flag.size()));
        artifact_prefix = artifact_prefix || flag == "-artifact_prefix=";
      }
    }
    texts.push_back(std::move(argument));
  }
  if (!artifact_prefix) texts.push_back("-artifact_prefix=" + std::string(start) + "/");
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(texts.size());
  *argv = pointers.data();
}

}  // namespace

void enter_fuzz_tree(int* argc, char*** argv) {
  anchor_arguments(argc, argv);
  char pattern[] = "/tmp/tarnwick-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) give_up("mkdtemp");
  temporary_root = pattern;
  std::atexit(remove_temporary_root);
  make_directory(temporary_root + "/bin");
  make_directory(temporary_root + "/tree");
  if (chdir((temporary_root + "/tree").c_str()) != 0) give_up("chdir");
  char resolved[PATH_MAX];
  if (realpath(".", resolved) == nullptr) give_up("realpath");
  tree_root = resolved;
  fill_tree();
  // posix_spawnp looks for the launcher on PATH only.
  setenv("PATH", (temporary_root + "/bin").c_str(), 1);
}

bool search_stays_in_tree(const std::string& path) {
  if (path.find('\0') != std::string::npos || path.size() >= PATH_MAX) return false;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
  }
  const std::string_view place(resolved);
  return place == tree_root || (place.starts_with(tree_root) && place[tree_root.size()] == '/');
}

}  // namespace tarnwick::fuzzing
