// Temporary directories and the files, folders, links and shared trees the backend's tests build in
// them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarnwick::testing {

/// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory's absolute path, without a trailing "/".
  const std::string& path() const { return path_; }
  /// The absolute path of `relative` inside the directory.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

/// Creates a regular file (and its parent folders) holding `content`.
void make_file(const std::string& path, std::string_view content = "");
/// Creates a directory and its parents.
void make_dir(const std::string& path);
/// Creates a symbolic link at `path` whose target text is `target`.
void make_link(const std::string& target, const std::string& path);

/// docs/ (notes.txt, deep/a.txt), readme.md, .hidden, empty/: a small ordinary tree.
void make_basic_tree(const std::string& root);
/// to_file -> readme-like file, to_dir -> dir, to_link -> to_file, broken -> missing,
/// loop -> loop (a link to itself), plus the targets file.txt and dir/.
void make_link_tree(const std::string& root);
/// Names with a newline, quotes, a backslash, a leading "-", spaces and invalid UTF-8.
void make_odd_names_tree(const std::string& root);
/// locked/ with a file inside, its permissions cleared.
void make_unreadable_dir(const std::string& root);

/// Makes `levels` nested directories named `name` inside the open directory `parent`, however
/// long their paths get, and returns a descriptor of the innermost one.
int make_chain(int parent, const char* name, int levels);
/// Creates an empty file `name` inside the open directory `directory`.
void make_file_at(int directory, const char* name);

/// Removes, when destroyed, a tree too deep for the ordinary path calls.
struct RemoveDeepTree {
  std::string path;
  ~RemoveDeepTree();
};

/// True when the process runs as root, where permission bits do not stop reads.
bool running_as_root();

/// Runs `body` in a forked child switched to the unprivileged user "nobody" and returns what
/// it wrote to the pipe given to it; used to see permission failures even as root.
std::string run_unprivileged(const std::function<std::string()>& body);

}  // namespace tarnwick::testing
