// Creating a folder, renaming an entry and deleting entries for good, each refusing in the system
// call itself to replace anything.
#include "core/file_operations.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/directory.hpp"
#include "core/names.hpp"

namespace tarnwick {

// Splits the path as text and opens only the folder part, so the entry itself is neither looked at
// nor required to exist. For "/a/b//" `end` drops from 6 to 4, the last slash before it is at 2,
// and the parts are "/a" and "b".
Result<EntryPlace, int> place_of(const std::string& path) {
  using Placed = Result<EntryPlace, int>;
  if (path.empty() || path.front() != '/') return Placed::failure(EINVAL);
  // Stops at 1 so that "/" keeps its slash; its name then comes out empty and is refused below.
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::size_t slash = path.rfind('/', end - 1);
  std::string name = path.substr(slash + 1, end - slash - 1);
  if (name.empty() || name == "." || name == "..") return Placed::failure(EINVAL);
  // For "/b" the slash is at 0 and the text before it is empty, so the root has to be named
  // outright.
  std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  auto opened = open_directory_path(folder);
  if (!opened.ok()) return Placed::failure(opened.error());
  return Placed::success({std::move(opened).value(), std::move(folder), std::move(name)});
}

// A folder already ending in a slash gets no second one: "/" and "b" give "/b", not "//b".
std::string join_path(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

Result<std::string, FileOpError> create_folder(const std::string& parent,
                                               const std::optional<std::string>& name) {
  using Created = Result<std::string, FileOpError>;
  auto opened = open_directory_path(parent);
  if (!opened.ok()) {
    return Created::failure(OsError{Operation::create_folder, parent, opened.error()});
  }
  // Borrowed from `opened`, which has to outlive each mkdirat below.
  const int folder = opened.value().get();
  if (name) {
    if (auto problem = check_name(*name, longest_name(parent))) {
      return Created::failure(FileRefusal{Refusal::bad_name, join_path(parent, *name), *problem});
    }
    // The process's umask still takes bits away from 0777.
    if (mkdirat(folder, name->c_str(), 0777) != 0) {
      return Created::failure(OsError{Operation::create_folder, join_path(parent, *name), errno});
    }
    return Created::success(join_path(parent, *name));
  }
  // The free name is found by trying: mkdirat refuses a taken one, whoever took it meanwhile.
  int failure = 0;
  // The callback answers whether the candidate is taken. With "New folder" present, mkdirat gives
  // EEXIST, the answer is true and "New folder 2" is tried; once that is made, the answer is false
  // and the search ends.
  const std::string chosen = free_folder_name([&](const std::string& candidate) {
    if (mkdirat(folder, candidate.c_str(), 0777) == 0) return false;
    // An error other than EEXIST, such as a folder without write permission, would meet the next
    // candidates too, so it is kept and ends the search.
    failure = errno == EEXIST ? 0 : errno;
    return failure == 0;
  });
  // The search also ends on an error, so only `failure` tells whether `chosen` was made or is the
  // name that failed.
  if (failure != 0) {
    return Created::failure(OsError{Operation::create_folder, join_path(parent, chosen), failure});
  }
  return Created::success(join_path(parent, chosen));
}

Result<std::string, FileOpError> rename_entry(const std::string& path, const std::string& name) {
  using Renamed = Result<std::string, FileOpError>;
  auto place = place_of(path);
  if (!place.ok()) return Renamed::failure(OsError{Operation::rename, path, place.error()});
  const EntryPlace& entry = place.value();
  if (auto problem = check_name(name, longest_name(entry.folder_path))) {
    return Renamed::failure(FileRefusal{Refusal::bad_name, name, *problem});
  }
  // The same descriptor on both sides keeps the entry in its folder even if that folder is itself
  // moved meanwhile. Giving an entry the name it already has fails with EEXIST as well.
  if (renameat2(entry.folder.get(), entry.name.c_str(), entry.folder.get(), name.c_str(),
                RENAME_NOREPLACE) != 0) {
    return Renamed::failure(OsError{Operation::rename, path, errno});
  }
  return Renamed::success(join_path(entry.folder_path, name));
}

namespace {

// Deletes `name` of the open folder `folder`; a folder is emptied first, beneath its own held
// descriptor, opened without following a link.
bool delete_at(int folder, const std::string& name, const std::string& path,
               std::vector<EntryFailure>& failures) {
  // Tried as a non-folder first, which saves a status call and removes a link itself. Linux
  // refuses a folder here with EISDIR, POSIX names EPERM.
  if (unlinkat(folder, name.c_str(), 0) == 0) return true;
  if (errno != EISDIR && errno != EPERM) {
    failures.push_back({path, OsError{Operation::remove, path, errno}});
    return false;
  }
  auto opened = Directory::open_entry(folder, name.c_str());
  if (!opened.ok()) {
    failures.push_back({path, OsError{Operation::remove, path, opened.error()}});
    return false;
  }
  Directory inner = std::move(opened).value();
  if (!delete_contents(inner.descriptor(), path, failures)) return false;
  // Fails with ENOTEMPTY when something was added after the names were gathered.
  if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
    failures.push_back({path, OsError{Operation::remove, path, errno}});
    return false;
  }
  return true;
}

}  // namespace

bool delete_contents(int folder, const std::string& folder_path,
                     std::vector<EntryFailure>& failures) {
  // Names are gathered first: removing while reading may make the reader skip entries.
  auto opened = Directory::open(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!opened.ok()) {
    failures.push_back({folder_path, OsError{Operation::remove, folder_path, opened.error()}});
    return false;
  }
  Directory directory = std::move(opened).value();
  std::vector<std::string> names;
  DirectoryEntry entry;
  int error_number = 0;
  for (DirectoryRead read; (read = directory.read(entry, error_number)) != DirectoryRead::end;) {
    if (read == DirectoryRead::failure) {
      // Nothing in this folder has been deleted yet at this point, since deleting starts only
      // after a complete reading.
      failures.push_back({folder_path, OsError{Operation::remove, folder_path, error_number}});
      return false;
    }
    names.emplace_back(entry.name);
  }
  bool all = true;
  for (const std::string& name : names) {
    // The call stands left of `&&` so that it runs even after an earlier failure; the other way
    // round, the first failure would leave the remaining names untouched.
    all = delete_at(folder, name, join_path(folder_path, name), failures) && all;
  }
  return all;
}

// Because trailing slashes are dropped, "/a/link/" removes the link and leaves the folder it leads
// to alone.
bool delete_entry(const std::string& path, std::vector<EntryFailure>& failures) {
  auto place = place_of(path);
  if (!place.ok()) {
    failures.push_back({path, OsError{Operation::remove, path, place.error()}});
    return false;
  }
  return delete_at(place.value().folder.get(), place.value().name, path, failures);
}

}  // namespace tarnwick
