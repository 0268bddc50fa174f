// The copy and move job: counting the sources, copying each file into a temporary name before it
// takes its place, conflicts, progress, cancel, and the removal of a moved source once its copy is
// flushed.
#include "core/copy_job.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/directory.hpp"
#include "core/names.hpp"

namespace tarnwick {

// Copies or moves a list of entries into one destination folder and reports what was done, skipped
// or failed. Transfer::run first checks and counts every source, then hands each to entry, which
// tries a rename, a new folder or copy_leaf, and turns a taken name into a conflict for resolve
// and decide_conflict. Folders recurse through copy_folder back into entry. The whole job shares
// one report, whose stopped field, like the cancel flag, makes the remaining steps return early. A
// moved source is removed only after its copy has been flushed, so the order of those steps
// matters.
ConflictAction decide_conflict(ConflictChoice file_choice, ConflictChoice folder_choice,
                               bool source_is_folder, bool target_is_folder) {
  if (source_is_folder && target_is_folder) {
    // Two folders are never replaced wholesale: replace is answered with ask, so the existing
    // folder's contents cannot be dropped by a choice meant for files.
    switch (folder_choice) {
      case ConflictChoice::merge:
        return ConflictAction::merge;
      case ConflictChoice::skip:
        return ConflictAction::skip;
      case ConflictChoice::keep_both:
        return ConflictAction::keep_both;
      case ConflictChoice::ask:
      case ConflictChoice::replace:
        return ConflictAction::ask;
    }
  }
  // Pairs with at least one side that is not a folder are settled by the file choice, even when
  // the source is a folder.
  switch (file_choice) {
    case ConflictChoice::replace:
      return ConflictAction::replace;
    case ConflictChoice::skip:
      return ConflictAction::skip;
    // A merge needs two folders, so here it falls back to keeping both, which loses neither entry.
    case ConflictChoice::keep_both:
    case ConflictChoice::merge:
      return ConflictAction::keep_both;
    case ConflictChoice::ask:
      return ConflictAction::ask;
  }
  return ConflictAction::ask;
}

namespace {

// 8 MiB for each copy_file_range call. The cancel flag is read between calls, so this bounds how
// much is requested after a cancel.
constexpr std::size_t kChunkBytes = std::size_t{8} << 20;
// O_NOFOLLOW makes the open fail if the target name is a link, so a merge cannot write through a
// link into another folder.
constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Failures that end the whole job: every later entry would meet them too.
bool ends_job(int error_number) {
  return error_number == ENOSPC || error_number == EDQUOT || error_number == EROFS;
}

// An entry to copy or move: its folder held open and its name there.
struct Source {
  int folder;
  std::string name;
  std::string path;
};

// The items and bytes below and including one entry.
struct Count {
  std::uint64_t items = 0;
  std::uint64_t bytes = 0;
};

// Counts the entry itself plus all it can read below; bytes come from regular files only. A folder
// holding files of 10 and 20 bytes gives 3 items and 30 bytes. What cannot be opened or examined
// is left out without an error, since the numbers only feed the progress display.
Count count_tree(int folder, const std::string& name, const struct stat& status) {
  Count count{1, S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0};
  if (!S_ISDIR(status.st_mode)) return count;
  auto opened = Directory::open_entry(folder, name.c_str());
  if (!opened.ok()) return count;
  Directory directory = std::move(opened).value();
  std::vector<std::string> names;
  DirectoryEntry entry;
  int error_number = 0;
  while (directory.read(entry, error_number) == DirectoryRead::entry)
    names.emplace_back(entry.name);
  // The names were gathered first, so the recursion does not run in the middle of reading this
  // folder.
  for (const std::string& inner : names) {
    struct stat inner_status;
    if (fstatat(directory.descriptor(), inner.c_str(), &inner_status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    const Count below = count_tree(directory.descriptor(), inner, inner_status);
    count.items += below.items;
    count.bytes += below.bytes;
  }
  return count;
}

// Whether the open folder `folder` is `device`/`inode` or lies below it ("..", not paths, so
// that links and bind mounts cannot hide it).
bool lies_within(int folder, dev_t device, ino_t inode) {
  // Opening "." gives the walk its own descriptor, so the caller's stays open and unchanged.
  // O_PATH needs no read permission on the folders climbed through.
  FileDescriptor at(openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  while (at.valid()) {
    struct stat status;
    if (fstat(at.get(), &status) != 0) return false;
    // Tested before climbing, so the folder itself counts as within. With /a/b/c as the
    // destination and /a/b as the source, the first round compares c, the second compares b and
    // returns true.
    if (status.st_dev == device && status.st_ino == inode) return true;
    FileDescriptor parent(openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat parent_status;
    if (!parent.valid() || fstat(parent.get(), &parent_status) != 0) return false;
    // At the root ".." leads back to the same folder, which ends the walk.
    if (parent_status.st_dev == status.st_dev && parent_status.st_ino == status.st_ino) {
      return false;  // the root
    }
    at = std::move(parent);
  }
  return false;
}

// The state of one job. It keeps references to the request and the hooks, so both must outlive it,
// and run is meant to be called once, as the report and counters are not reset.
class Transfer {
 public:
  Transfer(const TransferRequest& request, const TransferHooks& hooks)
      : request_(request), hooks_(hooks), files_(request.files), folders_(request.folders) {}

  TransferReport run();

 private:
  bool move() const { return request_.kind == TransferKind::move; }
  bool cancelled() const { return hooks_.cancel != nullptr && hooks_.cancel->load(); }
  // Asked before each new entry and after each question, so that a fatal error or a cancel deep in
  // the tree unwinds every level.
  bool ended() const { return report_.stopped.has_value() || cancelled(); }

  void progress(bool force);
  void fail(const std::string& path, Operation operation, int error_number);
  ConflictAction resolve(const Conflict& conflict);
  // Returns true only when the whole entry has reached its target; skips, refusals and partial
  // folders give false. placed_as receives the final path, which may differ from the requested
  // name after keep_both.
  bool entry(const Source& source, int target_folder, std::string target_name,
             const std::string& target_folder_path, bool may_rename,
             std::string* placed_as = nullptr);
  bool copy_folder(const Source& source, const struct stat& status, int target_folder,
                   const std::string& target_name, const std::string& target_path, bool fresh,
                   bool may_rename);
  // Returns 0 when done, EEXIST when the name is taken and the caller must settle the conflict,
  // and -1 when the failure has already been handled through fail.
  int copy_leaf(const Source& source, const struct stat& status, int target_folder,
                const std::string& target_name, const std::string& target_path, bool replacing);
  int copy_data(int from, int to, const std::string& path);
  std::string temporary_name();

  const TransferRequest& request_;
  const TransferHooks& hooks_;
  // Both start with the choices of the request and are overwritten when an answer is to apply to
  // all, so later conflicts of that sort are settled without asking.
  ConflictChoice files_;
  ConflictChoice folders_;
  TransferReport report_;
  std::chrono::steady_clock::time_point last_progress_{};
  unsigned temporaries_ = 0;
};

void Transfer::progress(bool force) {
  if (!hooks_.progress) return;
  const auto now = std::chrono::steady_clock::now();
  // Unforced calls within the interval are dropped; run forces the first and the last so that the
  // totals and the final state always reach the hook.
  if (!force && now - last_progress_ < hooks_.progress_interval) return;
  last_progress_ = now;
  hooks_.progress(report_.progress);
}

void Transfer::fail(const std::string& path, Operation operation, int error_number) {
  if (error_number == ECANCELED) return;  // the cancel itself is the report
  OsError error{operation, path, error_number};
  // A full disk, an exhausted quota or a read-only file system sets stopped, which makes ended()
  // true; other errors are listed and the job goes on.
  if (ends_job(error_number)) {
    report_.stopped = error;
  } else {
    report_.failures.push_back({path, error});
  }
}

ConflictAction Transfer::resolve(const Conflict& conflict) {
  ConflictAction action =
      decide_conflict(files_, folders_, conflict.source_is_folder, conflict.target_is_folder);
  if (action != ConflictAction::ask) return action;
  // With nobody to ask, skipping leaves both entries as they are.
  if (!hooks_.ask) return ConflictAction::skip;
  const ConflictAnswer answer = hooks_.ask(conflict);
  // The cancel may have come while the question was open, so the answer is then dropped before it
  // can be stored or acted on.
  if (cancelled()) return ConflictAction::skip;
  const bool folders = conflict.source_is_folder && conflict.target_is_folder;
  if (answer.apply_to_all) (folders ? folders_ : files_) = answer.choice;
  // The answer is put in the slot that decide_conflict will read for this pair, while the other
  // slot keeps its standing choice. An answer that again yields ask, such as replace for two
  // folders, becomes a skip, so this cannot loop.
  action = decide_conflict(folders ? files_ : answer.choice, folders ? answer.choice : folders_,
                           conflict.source_is_folder, conflict.target_is_folder);
  return action == ConflictAction::ask ? ConflictAction::skip : action;
}

std::string Transfer::temporary_name() {
  // The process id and a counter keep names apart between processes and within the job: process
  // 4242 gets ".tarnwick-4242-1.part" first, then ".tarnwick-4242-2.part".
  return ".tarnwick-" + std::to_string(getpid()) + "-" + std::to_string(++temporaries_) + ".part";
}

// Returns 0 at the end of the source or an errno value, with ECANCELED for a cancel; it reports
// nothing itself, so copy_leaf can clean up first.
int Transfer::copy_data(int from, int to, const std::string& path) {
  bool by_range = true;
  std::vector<char> buffer;
  for (;;) {
    if (cancelled()) return ECANCELED;
    ssize_t copied;
    if (by_range) {
      // Null offsets make the call use and advance the positions of both descriptors. If it gives
      // up partway, the read and write loop therefore carries on from the same point.
      copied = copy_file_range(from, nullptr, to, nullptr, kChunkBytes, 0);
      if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                         errno == EOPNOTSUPP || errno == EBADF)) {
        by_range = false;  // the file systems cannot: copy through memory
        continue;
      }
    } else {
      if (buffer.empty()) buffer.resize(std::size_t{1} << 20);
      copied = read(from, buffer.data(), buffer.size());
      // write may accept less than asked: with 10 bytes read and 4 written, the next round sends
      // the remaining 6. Going on to the next read early would lose them.
      for (ssize_t written = 0; copied > 0 && written < copied;) {
        const ssize_t step = write(to, buffer.data() + written, copied - written);
        if (step < 0) {
          if (errno == EINTR) continue;
          return errno;
        }
        written += step;
      }
    }
    if (copied < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (copied == 0) return 0;
    report_.progress.bytes_done += static_cast<std::uint64_t>(copied);
    report_.progress.current = path;
    progress(false);
  }
}

int Transfer::copy_leaf(const Source& source, const struct stat& status, int target_folder,
                        const std::string& target_name, const std::string& target_path,
                        bool replacing) {
  // A replacement is written under a temporary name and takes the taken name only when whole.
  const std::string written_name = replacing ? temporary_name() : target_name;
  // Taken from the status read before the copy, because reading the source may change its access
  // time.
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  int failure = 0;
  if (S_ISLNK(status.st_mode)) {
    // The size of a link is its text length, but some file systems report 0, in which case
    // PATH_MAX is used. readlinkat adds no terminating null, so the string is cut to the returned
    // length afterwards.
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1,
                       '\0');
    const ssize_t length =
        readlinkat(source.folder, source.name.c_str(), target.data(), target.size());
    if (length < 0) return fail(source.path, Operation::copy, errno), -1;
    target.resize(static_cast<std::size_t>(length));
    if (symlinkat(target.c_str(), target_folder, written_name.c_str()) != 0) {
      // Nothing has been written yet, so a taken name goes back to entry as a conflict, not as a
      // failure.
      if (errno == EEXIST && !replacing) return EEXIST;
      return fail(target_path, Operation::copy, errno), -1;
    }
    utimensat(target_folder, written_name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  } else {
    FileDescriptor from(
        openat(source.folder, source.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid()) return fail(source.path, Operation::copy, errno), -1;
    // O_EXCL means that an existing file is never opened or truncated, and that whatever is
    // removed on failure was created here. Mode 0600 keeps the unfinished copy private to its
    // owner until fchmod.
    FileDescriptor to(openat(target_folder, written_name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.valid()) {
      if (errno == EEXIST && !replacing) return EEXIST;
      return fail(target_path, Operation::copy, errno), -1;
    }
    failure = copy_data(from.get(), to.get(), source.path);
    // The mask keeps the sticky and the nine permission bits and drops set-user-id and
    // set-group-id, so 04755 becomes 0755.
    if (failure == 0 && fchmod(to.get(), status.st_mode & 01777) != 0) failure = errno;
    // Set after the data, since each write would move the modification time again.
    if (failure == 0 && futimens(to.get(), times) != 0) failure = errno;
    // Only a move needs the flush, because the source is deleted next and the copy would be the
    // sole one left.
    if (failure == 0 && move() && fsync(to.get()) != 0) failure = errno;
    // release() hands the descriptor over, so that the destructor does not close it again and an
    // error reported by close still counts as a failed copy.
    if (failure == 0 && close(to.release()) != 0) failure = errno;
  }
  // renameat swaps the finished file in as one step, so the taken name leads to either the old
  // content or the complete new one.
  if (failure == 0 && replacing &&
      renameat(target_folder, written_name.c_str(), target_folder, target_name.c_str()) != 0) {
    failure = errno;
  }
  if (failure != 0) {
    unlinkat(target_folder, written_name.c_str(), 0);  // this job's own partial file
    fail(target_path, Operation::copy, failure);
    return -1;
  }
  return 0;
}

bool Transfer::copy_folder(const Source& source, const struct stat& status, int target_folder,
                           const std::string& target_name, const std::string& target_path,
                           bool fresh, bool may_rename) {
  auto opened = Directory::open_entry(source.folder, source.name.c_str());
  // Opened straight after the source, with nothing between it and the check, so errno still
  // describes this call when it is the one that failed.
  FileDescriptor target(openat(target_folder, target_name.c_str(), kOpenFolderFlags));
  if (!opened.ok() || !target.valid()) {
    fail(opened.ok() ? target_path : source.path, Operation::copy,
         opened.ok() ? errno : opened.error());
    // Only a folder this job just created is removed; when merging, the target existed before and
    // stays.
    if (fresh) unlinkat(target_folder, target_name.c_str(), AT_REMOVEDIR);
    return false;
  }
  Directory directory = std::move(opened).value();
  // Counts the folder itself, matching the 1 that count_tree gives it; its contents are counted as
  // they are placed.
  ++report_.progress.items_done;
  std::vector<std::string> names;
  DirectoryEntry item;
  int error_number = 0;
  // All names are read before any entry is handled, because a move takes entries out of this
  // folder and could disturb a listing still in progress.
  for (DirectoryRead read; (read = directory.read(item, error_number)) != DirectoryRead::end;) {
    if (read == DirectoryRead::failure) {
      fail(source.path, Operation::copy, error_number);
      return false;
    }
    names.emplace_back(item.name);
  }
  bool whole = true;
  for (const std::string& name : names) {
    if (ended()) return false;
    // entry stands before "&& whole" on purpose: in the other order, one failure would
    // short-circuit the calls for all remaining names.
    whole = entry({directory.descriptor(), name, join_path(source.path, name)}, target.get(), name,
                  target_path, may_rename) &&
            whole;
  }
  // Mode and times come last: a source mode without write permission could block adding entries,
  // and each added entry changes the modification time. A merged folder keeps its own.
  if (fresh) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    fchmod(target.get(), status.st_mode & 01777);
    futimens(target.get(), times);
  }
  // The source folder goes only when every entry has left it. The target is flushed first so that
  // the new names are on disk, and AT_REMOVEDIR fails on a folder that gained something meanwhile,
  // which is then reported.
  if (move() && whole && !ended()) {
    if (fsync(target.get()) != 0 ||
        unlinkat(source.folder, source.name.c_str(), AT_REMOVEDIR) != 0) {
      fail(source.path, Operation::move, errno);
      return false;
    }
  }
  return whole && !ended();
}

bool Transfer::entry(const Source& source, int target_folder, std::string target_name,
                     const std::string& target_folder_path, bool may_rename,
                     std::string* placed_as) {
  if (ended()) return false;
  struct stat status;
  if (fstatat(source.folder, source.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    fail(source.path, Operation::copy, errno);
    return false;
  }
  report_.progress.current = source.path;
  const bool is_folder = S_ISDIR(status.st_mode);
  // Devices, sockets and pipes are refused before anything is opened, as opening a pipe to read
  // could block. They still count as done items, in line with the total.
  if (!is_folder && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
    report_.failures.push_back({source.path, FileRefusal{Refusal::special_file, source.path}});
    ++report_.progress.items_done;
    return false;
  }
  bool replacing = false;
  // Each round tries the operation and, on a taken name, changes one thing: the name, the
  // replacing flag or the method. The limit ends the loop if other programs keep taking the names.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string target_path = join_path(target_folder_path, target_name);
    if (placed_as != nullptr) *placed_as = target_path;
    int failure = 0;
    if (move() && may_rename) {
      // RENAME_NOREPLACE makes the kernel check and rename in one step, so a name taken at the
      // last moment shows up as EEXIST instead of being overwritten.
      if (renameat2(source.folder, source.name.c_str(), target_folder, target_name.c_str(),
                    replacing ? 0 : RENAME_NOREPLACE) == 0) {
        // A rename moves the whole tree at once, so it is counted at its new place to advance the
        // progress by all it contains.
        const Count moved = count_tree(target_folder, target_name, status);
        report_.progress.items_done += moved.items;
        report_.progress.bytes_done += moved.bytes;
        progress(false);
        return true;
      }
      failure = errno;
      if (failure == EXDEV) {
        // Stays false for everything below too, since copy_folder passes it on, which saves a
        // failing rename for each inner entry.
        may_rename = false;  // another file system: copy, then remove
        continue;
      }
    } else if (is_folder) {
      // Mode 0700 lets this job fill the folder; copy_folder applies the source's mode at the end.
      if (mkdirat(target_folder, target_name.c_str(), 0700) == 0) {
        return copy_folder(source, status, target_folder, target_name, target_path, true,
                           may_rename);
      }
      failure = errno;
    } else {
      failure = copy_leaf(source, status, target_folder, target_name, target_path, replacing);
      if (failure == 0) {
        ++report_.progress.items_done;
        progress(false);
        if (!move()) return true;
        // The copy is complete and flushed; its name too, before the source goes.
        if (fsync(target_folder) != 0 || unlinkat(source.folder, source.name.c_str(), 0) != 0) {
          fail(source.path, Operation::move, errno);
          return false;
        }
        return true;
      }
      if (failure < 0) return false;
    }
    // Only a taken name is a conflict. Once replacing has been agreed, a further clash is an
    // error, so the user is not asked again.
    if ((failure != EEXIST && failure != ENOTEMPTY) || replacing) {
      fail(move() && may_rename ? source.path : target_path,
           move() && may_rename ? Operation::move : Operation::copy, failure);
      return false;
    }
    struct stat taken;
    // The name that was in the way can no longer be examined, for instance because it has just
    // been removed, so the operation is tried again.
    if (fstatat(target_folder, target_name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const ConflictAction action =
        resolve({source.path, target_path, is_folder, S_ISDIR(taken.st_mode)});
    if (ended()) return false;
    switch (action) {
      case ConflictAction::skip: {
        report_.skipped.push_back(source.path);
        // What is passed over counts as done, or the progress would never reach the total counted
        // at the start.
        const Count passed = count_tree(source.folder, source.name, status);
        report_.progress.items_done += passed.items;
        report_.progress.bytes_done += passed.bytes;
        return false;
      }
      case ConflictAction::keep_both:
        // The lookup goes through the open target folder and does not follow links, so a dangling
        // link also counts as a taken name. The next round still creates without overwriting, in
        // case the free name is taken in between.
        target_name = free_copy_name(target_name, is_folder, longest_name(target_folder_path),
                                     [&](const std::string& candidate) {
                                       struct stat any;
                                       return fstatat(target_folder, candidate.c_str(), &any,
                                                      AT_SYMLINK_NOFOLLOW) == 0;
                                     });
        continue;
      case ConflictAction::replace:
        replacing = true;
        continue;
      case ConflictAction::merge:
        return copy_folder(source, status, target_folder, target_name, target_path, false,
                           may_rename);
      case ConflictAction::ask:
        return false;
    }
  }
  fail(source.path, Operation::copy, EEXIST);
  return false;
}

TransferReport Transfer::run() {
  const Operation operation = move() ? Operation::move : Operation::copy;
  // A relative path would depend on the current directory of the process, so it is rejected before
  // anything is opened.
  if (request_.destination.empty() || request_.destination.front() != '/') {
    report_.stopped = OsError{operation, request_.destination, EINVAL};
    return report_;
  }
  FileDescriptor destination(
      open(request_.destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!destination.valid()) {
    report_.stopped = OsError{operation, request_.destination, errno};
    return report_;
  }
  struct stat destination_status;
  fstat(destination.get(), &destination_status);
  // Every source is placed and checked before anything is written.
  struct Placed {
    EntryPlace place;
    struct stat status;
    bool same_folder;
  };
  std::vector<Placed> sources;
  for (const std::string& path : request_.sources) {
    auto place = place_of(path);
    struct stat status {};
    if (!place.ok() || fstatat(place.value().folder.get(), place.value().name.c_str(), &status,
                               AT_SYMLINK_NOFOLLOW) != 0) {
      report_.failures.push_back(
          {path, OsError{Operation::copy, path, place.ok() ? errno : place.error()}});
      continue;
    }
    // One folder that would land inside itself stops the whole job: copying it would keep finding
    // its own new copies. As this loop only reads, nothing has been changed at that point.
    if (S_ISDIR(status.st_mode) && lies_within(destination.get(), status.st_dev, status.st_ino)) {
      report_.stopped = FileRefusal{Refusal::into_itself, path};
      return report_;
    }
    struct stat folder_status;
    // Compared by device and inode, so another spelling of the path or a link to the destination
    // is still recognised as the same folder.
    const bool same = fstat(place.value().folder.get(), &folder_status) == 0 &&
                      folder_status.st_dev == destination_status.st_dev &&
                      folder_status.st_ino == destination_status.st_ino;
    const Count count = count_tree(place.value().folder.get(), place.value().name, status);
    report_.progress.items_total += count.items;
    report_.progress.bytes_total += count.bytes;
    // The entry's folder stays open from here on, so the later steps address the source through
    // the descriptor even if a parent folder is renamed meanwhile.
    sources.push_back({std::move(place).value(), status, same});
  }
  progress(true);
  for (Placed& source : sources) {
    if (ended()) break;
    const EntryPlace& place = source.place;
    const std::string path = join_path(place.folder_path, place.name);
    std::string name = place.name;
    if (source.same_folder) {
      if (move()) {  // already where it should go
        const Count count = count_tree(place.folder.get(), place.name, source.status);
        report_.progress.items_done += count.items;
        report_.progress.bytes_done += count.bytes;
        continue;
      }
      // Copying into the entry's own folder would always clash with the source itself, so a free
      // name is chosen in advance and no question is asked.
      name = free_copy_name(name, S_ISDIR(source.status.st_mode),
                            longest_name(request_.destination), [&](const std::string& candidate) {
                              struct stat any;
                              return fstatat(destination.get(), candidate.c_str(), &any,
                                             AT_SYMLINK_NOFOLLOW) == 0;
                            });
    }
    std::string placed_as;
    // Passing move() as may_rename means a copy never tries to rename, while a move does until a
    // file system boundary is met.
    if (entry({place.folder.get(), place.name, path}, destination.get(), name, request_.destination,
              move(), &placed_as)) {
      report_.done.push_back({path, placed_as});
    }
  }
  // Read once more at the end, so a cancel that arrives after the last entry is also reported as
  // cancelled.
  report_.cancelled = cancelled();
  progress(true);
  return report_;
}

}  // namespace

TransferReport run_transfer(const TransferRequest& request, const TransferHooks& hooks) {
  return Transfer(request, hooks).run();
}

}  // namespace tarnwick
