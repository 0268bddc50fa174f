// Temporary directories and the files, folders and links the backend's tests build in them.
#include "tests/support/fixture_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tarnwick::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tarnwick-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable string, and path_
  // can be set only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Open to every user, so an unprivileged child can reach the fixtures inside.
  chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
  // Give back permissions first so a locked fixture can be removed.
  std::error_code ignored;
  // A folder is handed out before the walk enters it, so the chmod below opens a locked one in
  // time for the next increment. The error_code overloads keep the destructor from throwing.
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // chmod follows links, so links are skipped; otherwise a target outside the tree could have
    // its permissions changed.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
  }
  // The walk yields only what lies below path_, so the top folder needs its own call.
  chmod(path_.c_str(), 0755);
  fs::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view relative) const {
  // Plain joining keeps even "/etc" inside the directory, where the "/" of fs::path would replace
  // the whole path.
  return path_ + "/" + std::string(relative);
}

void make_dir(const std::string& path) {
  fs::create_directories(path);
}

void make_file(const std::string& path, std::string_view content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void make_link(const std::string& target, const std::string& path) {
  // The target is stored as plain text and need not exist, which is how broken and looping links
  // can be made.
  if (symlink(target.c_str(), path.c_str()) != 0) throw std::runtime_error("symlink failed");
}

void make_basic_tree(const std::string& root) {
  make_file(root + "/docs/notes.txt", "notes");
  make_file(root + "/docs/deep/a.txt", "a");
  make_file(root + "/readme.md", "readme");
  make_file(root + "/.hidden", "secret");
  make_dir(root + "/empty");
}

void make_link_tree(const std::string& root) {
  make_file(root + "/file.txt", "target");
  make_dir(root + "/dir");
  make_file(root + "/dir/inside.txt", "inside");
  make_link("file.txt", root + "/to_file");
  // An absolute target, where the other links have relative ones, so both forms occur in the tree.
  make_link(root + "/dir", root + "/to_dir");
  make_link("to_file", root + "/to_link");
  make_link("missing", root + "/broken");
  make_link("loop", root + "/loop");
}

void make_odd_names_tree(const std::string& root) {
  make_dir(root);
  for (const char* name : {"new\nline", "double\"quote", "single'quote", "back\\slash", "-dash",
                           "with space", "bad\xff\xfe"}) {
    make_file(root + "/" + name, "odd");
  }
}

void make_unreadable_dir(const std::string& root) {
  // The file has to be made before the permissions go, since an ordinary user cannot create
  // anything in a folder of mode 0.
  make_file(root + "/locked/inside.txt", "locked");
  chmod((root + "/locked").c_str(), 0);
}

// Each call handles a single name relative to an open descriptor, so the limit on path length does
// not apply. `parent` stays open because a duplicate is used; each step closes the one before. The
// caller closes the result, which for 0 levels is the duplicate itself.
int make_chain(int parent, const char* name, int levels) {
  int current = dup(parent);
  for (int level = 0; level < levels; ++level) {
    if (mkdirat(current, name, 0755) != 0) ADD_FAILURE() << "mkdirat: " << errno;
    const int next = openat(current, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(current);
    current = next;
  }
  return current;
}

void make_file_at(int directory, const char* name) {
  close(openat(directory, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
}

RemoveDeepTree::~RemoveDeepTree() {
  std::system(("rm -rf -- '" + path + "'").c_str());
}

bool running_as_root() {
  return geteuid() == 0;
}

std::string run_unprivileged(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    // The group is changed first: once the user is no longer root, setgid would be refused.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const std::string result = body();
    const char* at = result.data();
    std::size_t left = result.size();
    while (left > 0) {
      // write may take only part of the text, so the loop goes on from where it stopped.
      const ssize_t written = write(channel[1], at, left);
      if (written <= 0) _exit(4);
      at += written;
      left -= static_cast<std::size_t>(written);
    }
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(0);
  }
  // While the parent holds a write end, read below would never see the end of the pipe.
  close(channel[1]);
  std::string result;
  char buffer[4096];
  // Read to the end before waiting: a child with more text than the pipe holds blocks in write
  // until someone reads.
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, got);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal or leaving with a code other than 0 throws, and what it had sent is
  // dropped.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("unprivileged child failed");
  }
  return result;
}

}  // namespace tarnwick::testing
