// Tests of listing folders: every entry with its kind and details, rows whose details cannot be
// read, paths that are not text, deep folders, failures and the start folder.
#include "core/listing.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "core/errors.hpp"
#include "core/paths.hpp"
#include "tests/support/fixture_tree.hpp"
#include "util/standard_output.hpp"

namespace tarnwick::testing {
namespace {

// Keys the rows by name, so a test can look one up whatever order the listing gave. A repeated
// name overwrites the earlier row: two rows both named "ERROR" become one. Tests that expect
// several such rows must key by path_bytes instead.
std::map<std::string, FileData> by_name(const OpenDirReturn& listing) {
  std::map<std::string, FileData> entries;
  for (const FileData& entry : listing.file_data) entries[entry.name] = entry;
  return entries;
}

// Keeps the listing's own order and any repeated names, so comparing two results checks the order
// as well as the names.
std::vector<std::string> names_of(const OpenDirReturn& listing) {
  std::vector<std::string> names;
  for (const FileData& entry : listing.file_data) names.push_back(entry.name);
  return names;
}

// Both trees go into one folder, and the table must name everything they and the pipe create. An
// entry added to either fixture needs a row here.
TEST(OpenDir, ListsEveryEntryWithItsKind) {
  TempDir dir;
  make_link_tree(dir.path());
  make_basic_tree(dir.path());
  // A pipe is neither a file nor a folder, so it gives an unknown kind on an entry that is not a
  // link, unlike "broken" and "loop".
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);

  auto listing = open_dir(dir.path());
  ASSERT_TRUE(listing.ok()) << error_text(listing.error());
  EXPECT_EQ(listing.value().current_path, dir.path());
  const auto entries = by_name(listing.value());
  // A link is what it finally leads to, and says that it is a link.
  const struct {
    const char* name;
    EntryKind kind;
    bool dot;
    bool link;
  } rows[] = {
      {"file.txt", EntryKind::file, false, false},  {"dir", EntryKind::dir, false, false},
      {"to_file", EntryKind::file, false, true},    {"to_dir", EntryKind::dir, false, true},
      {"to_link", EntryKind::file, false, true},    {"broken", EntryKind::unknown, false, true},
      {"loop", EntryKind::unknown, false, true},    {"fifo", EntryKind::unknown, false, false},
      {".hidden", EntryKind::file, true, false},    {"docs", EntryKind::dir, false, false},
      {"readme.md", EntryKind::file, false, false}, {"empty", EntryKind::dir, false, false},
  };

  // Together with the presence check in the loop this makes the two sets equal: twelve rows, so
  // "." and ".." must not be listed either.
  EXPECT_EQ(entries.size(), std::size(rows));
  for (const auto& row : rows) {
    // Has to come before at(), which throws on a missing name instead of reporting which row is
    // absent.
    ASSERT_TRUE(entries.count(row.name)) << row.name;
    const FileData& entry = entries.at(row.name);
    // For a link this is the path of the link itself, even though its kind is that of the target.
    EXPECT_EQ(entry.full_path, dir.path() + "/" + row.name);
    EXPECT_EQ(entry.kind, row.kind) << row.name;
    EXPECT_EQ(entry.is_dot_file, row.dot) << row.name;
    EXPECT_EQ(entry.is_link, row.link) << row.name;
  }
}

TEST(OpenDir, GivesEveryRowItsSizeTimeAndTypeFromOneExamination) {
  TempDir dir;
  make_link_tree(dir.path());
  make_file(dir / "report.pdf", std::string(1234, 'x'));
  make_file(dir / "run", "#!/bin/sh\n");
  chmod((dir / "run").c_str(), 0755);
  // The first element is the access time, left as it is; the second sets the modification time.
  // 1733234709 s and 250000000 ns become 1733234709 * 1000 + 250 = 1733234709250 ms, so a result
  // cut to whole seconds would fail below.
  const timespec times[2] = {{0, UTIME_OMIT}, {1733234709, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "report.pdf").c_str(), times, 0), 0);

  auto listing = open_dir(dir.path());
  ASSERT_TRUE(listing.ok());
  const auto entries = by_name(listing.value());
  const FileData& report = entries.at("report.pdf");
  EXPECT_EQ(report.size, 1234u);
  EXPECT_EQ(report.modified_ms, 1733234709250);
  ASSERT_NE(report.type, nullptr);
  EXPECT_EQ(report.type->mime, "application/pdf");
  EXPECT_EQ(report.type->description, "PDF document");
  EXPECT_EQ(report.type->kind, BroadKind::pdf);
  EXPECT_EQ(entries.at("run").type->kind, BroadKind::executable);
  EXPECT_EQ(entries.at("dir").type->description, "Folder");
  // A link shows its target's values; rows of one type share one type.
  EXPECT_EQ(entries.at("to_link").size, 6u);
  // This compares pointers, not contents: both rows must refer to the very same type object.
  EXPECT_EQ(entries.at("to_dir").type, entries.at("dir").type);
  // A link's type is guessed from its own name, the one the row shows.
  EXPECT_EQ(entries.at("to_file").type->mime, "application/octet-stream");
  struct stat target;
  // stat follows links, but it is given the folder itself here, so the expected time does not
  // depend on how the listing resolves "to_dir". The division drops what is below a millisecond,
  // and the listing must round the same way.
  ASSERT_EQ(stat((dir / "dir").c_str(), &target), 0);
  EXPECT_EQ(entries.at("to_dir").modified_ms,
            target.st_mtim.tv_sec * 1000 + target.st_mtim.tv_nsec / 1000000);

  // Without details the rows keep their kinds and leave the details null.
  auto plain = open_dir(dir.path(), nullptr, ListingDetail::kinds);
  ASSERT_TRUE(plain.ok());
  for (const FileData& record : plain.value().file_data) {
    // Links are still followed in this mode: "to_dir" has to be a folder here too, although no
    // size, time or type comes with it.
    EXPECT_EQ(record.kind, entries.at(record.name).kind) << record.name;
    EXPECT_EQ(record.is_link, entries.at(record.name).is_link) << record.name;
    EXPECT_FALSE(record.size || record.modified_ms || record.type) << record.name;
  }
}

TEST(OpenDir, KeepsEveryRowWhoseDetailsCannotBeRead) {
  // A folder its reader may list but not examine (read without search permission), and in the
  // listing that can examine: a dangling link and a link looping on itself.
  TempDir dir;
  make_file(dir / "listable/notes.txt", "notes");
  make_dir(dir / "listable/inner");
  make_link("missing", dir / "listable/broken");
  // With 0444 the names can be read, but reaching an entry through the folder needs the search
  // bit, so examining each one fails. Root is not held to these bits, which is why the listing
  // runs unprivileged.
  ASSERT_EQ(chmod((dir / "listable").c_str(), 0444), 0);
  const std::string unprivileged = run_unprivileged([&] {
    auto listing = open_dir(dir / "listable");
    if (!listing.ok()) return error_text(listing.error());
    std::string rows;
    // The map iterates in name order, so the resulting text is the same whatever order the
    // directory was read in. Each row reads name:kind:size:time:type, with "-" for a null detail.
    for (const auto& [name, record] : by_name(listing.value())) {
      rows += name + ":" + std::string(entry_kind_text(record.kind)) + ":" +
              (record.size ? "size" : "-") + ":" + (record.modified_ms ? "time" : "-") + ":" +
              (record.type ? std::string(broad_kind_text(record.type->kind)) : "-") + " ";
    }
    return rows;
  });
  // Each row stays with what the reading itself told; its size and time are null.
  EXPECT_EQ(unprivileged, "broken:unknown:-:-:link inner:dir:-:-:folder notes.txt:file:-:-:text ");

  // 0444 also takes write and search permission from the owner, so without root's rights the next
  // link could not be created, nor the entries examined.
  ASSERT_EQ(chmod((dir / "listable").c_str(), 0755), 0);
  // The target is resolved beside the link and so is the link itself; following it never reaches
  // an entry.
  make_link("loop", dir / "listable/loop");
  auto listing = open_dir(dir / "listable");
  ASSERT_TRUE(listing.ok());
  const auto entries = by_name(listing.value());
  for (const char* name : {"broken", "loop"}) {
    const FileData& link = entries.at(name);
    EXPECT_EQ(link.kind, EntryKind::unknown) << name;
    EXPECT_FALSE(link.size.has_value()) << name;
    EXPECT_FALSE(link.modified_ms.has_value()) << name;
    // The type does not depend on reaching the target: a link that leads nowhere still gets one,
    // while its size and time stay null.
    ASSERT_NE(link.type, nullptr) << name;
    EXPECT_EQ(link.type->mime, "inode/symlink") << name;
  }
  // The same file had a null size in the unprivileged listing; with search permission back, its
  // five bytes are read.
  EXPECT_EQ(entries.at("notes.txt").size, 5u);
}

TEST(OpenDir, KeepsTheRequestedPathAndJoinsWithOneSlash) {
  TempDir dir;
  make_basic_tree(dir.path());
  auto listing = open_dir(dir.path() + "/");
  ASSERT_TRUE(listing.ok());
  // The requested path comes back unchanged, slash included, while the row paths must not double
  // it: "x/" and "a" give "x/a", not "x//a".
  EXPECT_EQ(listing.value().current_path, dir.path() + "/");
  for (const FileData& entry : listing.value().file_data) {
    EXPECT_EQ(entry.full_path, dir.path() + "/" + entry.name);
  }
  auto empty = open_dir(dir / "empty");
  // An empty folder is a success with no rows, not an error.
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().file_data.empty());
}

TEST(OpenDir, ShowsNamesThatAreNotTextAsError) {
  TempDir dir;
  make_odd_names_tree(dir.path());
  auto listing = open_dir(dir.path());
  ASSERT_TRUE(listing.ok());
  const auto entries = by_name(listing.value());
  ASSERT_TRUE(entries.count("ERROR"));
  EXPECT_EQ(entries.at("ERROR").full_path, "ERROR");
  // "ERROR" names nothing; the real path goes along, so the entry is what it really is.
  EXPECT_EQ(entries.at("ERROR").path_bytes, dir.path() + "/bad\xff\xfe");
  EXPECT_EQ(entries.at("ERROR").kind, EntryKind::file);
  EXPECT_EQ(entries.at("new\nline").kind, EntryKind::file);
  // A newline is valid text, so full_path already names the entry exactly and path_bytes stays
  // empty. It is filled when full_path is "ERROR".
  EXPECT_EQ(entries.at("new\nline").path_bytes, "");
  EXPECT_EQ(entries.at("-dash").full_path, dir.path() + "/-dash");
}

TEST(OpenDir, ListsAFolderWhosePathIsNotTextEntriesAndAll) {
  TempDir dir;
  // The byte 0xff never occurs in UTF-8, so every path below this folder fails to be text,
  // whatever the entry's own name is.
  const std::string folder = dir / "dir\xff";
  make_file(folder + "/inner.txt");
  make_dir(folder + "/sub");
  auto listing = open_dir(folder);
  ASSERT_TRUE(listing.ok()) << error_text(listing.error());
  // The folder's own path keeps its raw bytes; "ERROR" stands in the rows only.
  EXPECT_EQ(listing.value().current_path, folder);
  std::map<std::string, FileData> entries;
  // Both rows are named "ERROR", so by_name would leave one of them. The real path tells them
  // apart.
  for (const FileData& entry : listing.value().file_data) entries[entry.path_bytes] = entry;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at(folder + "/inner.txt").kind, EntryKind::file);
  EXPECT_EQ(entries.at(folder + "/sub").kind, EntryKind::dir);
  for (const auto& [path, entry] : entries) {
    EXPECT_EQ(entry.full_path, "ERROR");
    // "inner.txt" and "sub" are plain text by themselves; the name is replaced because the whole
    // path is not.
    EXPECT_EQ(entry.name, "ERROR");
  }
}

TEST(OpenDir, ListsAFolderTenThousandLevelsDown) {
  TempDir dir;
  // Locals are destroyed in reverse order, so this goes before dir, also when an assertion ends
  // the test early.
  RemoveDeepTree cleanup{dir / "d"};
  constexpr int kLevels = 10000;
  const int top = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The chain is built and filled through descriptors, because one call with the full path would
  // exceed the system's limit on path length.
  const int bottom = make_chain(top, "d", kLevels);
  make_file_at(bottom, "end.txt");
  ASSERT_EQ(mkdirat(bottom, "below", 0755), 0);
  close(bottom);
  close(top);
  std::string path = dir.path();
  for (int level = 0; level < kLevels; ++level) path += "/d";
  // Each level adds the two characters "/d", so 10000 levels give 20000 on top of the temporary
  // folder's path. Linux takes at most 4096 bytes in one call, so the listing cannot pass this
  // path on whole.
  ASSERT_GT(path.size(), 20000u);

  auto listing = open_dir(path);
  ASSERT_TRUE(listing.ok()) << error_text(listing.error());
  EXPECT_EQ(listing.value().current_path, path);
  const auto entries = by_name(listing.value());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("end.txt").kind, EntryKind::file);
  EXPECT_EQ(entries.at("end.txt").full_path, path + "/end.txt");
  EXPECT_EQ(entries.at("below").kind, EntryKind::dir);
  // One level further down than the system takes in one call, a missing name still says so.
  auto missing = open_dir(path + "/gone");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(error_text(missing.error()),
            "Error reading directory No such file or directory (os error 2)");
}

TEST(OpenDir, FailsWholeWithTheSystemText) {
  TempDir dir;
  make_file(dir / "plain");
  // The explicit length 7 in the last row counts the NUL and the six characters after it; built
  // from the literal alone, the string would end at the NUL and be empty.
  const struct {
    std::string path, error;
  } rows[] = {
      {dir / "missing", "Error reading directory No such file or directory (os error 2)"},
      {dir / "plain", "Error reading directory Not a directory (os error 20)"},
      {"", "Error reading directory No such file or directory (os error 2)"},
      // Cut at the NUL, the path would list the directory itself.
      {dir.path() + std::string("\0/plain", 7),
       "Error reading directory Invalid argument (os error 22)"},
  };
  for (const auto& row : rows) {
    auto listing = open_dir(row.path);
    ASSERT_FALSE(listing.ok()) << row.path;
    EXPECT_EQ(error_text(listing.error()), row.error);
  }
}

TEST(OpenDir, EndsReadingOnceStopped) {
  TempDir dir;
  make_file(dir / "a");
  // The flag is set before the call and the folder is readable, so the stop is the only reason to
  // fail. It is reported as ECANCELED, which callers can tell from a reading error.
  const StopFlag stopped(true);
  auto listing = open_dir(dir.path(), &stopped);
  ASSERT_FALSE(listing.ok());
  EXPECT_EQ(listing.error().error_number, ECANCELED);
  const StopFlag running(false);
  EXPECT_TRUE(open_dir(dir.path(), &running).ok());
}

TEST(OpenDir, RefusesADirectoryWithoutPermission) {
  TempDir dir;
  make_unreadable_dir(dir.path());
  // Root could list the folder despite its mode. A listing that succeeds returns "listed", so the
  // comparison below fails on it.
  const std::string error = run_unprivileged([&] {
    auto listing = open_dir(dir / "locked");
    return listing.ok() ? std::string("listed") : error_text(listing.error());
  });
  EXPECT_EQ(error, "Error reading directory Permission denied (os error 13)");
}

// The expected home of the effective user, read here independently of the program.
std::string database_home() {
  // Looks up the effective user, not the real one. getpwuid returns storage that a later call may
  // overwrite; returning a std::string copies the path out of it. A user without an entry gives an
  // empty string.
  const struct passwd* entry = getpwuid(geteuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST(OpenRoot, ListsTheHomeDirectoryOfTheUserDatabase) {
  const LoginUser user = login_user();
  EXPECT_EQ(user.home, database_home());
  ::testing::internal::CaptureStdout();
  auto listing = open_root();
  // The line is written by a thread of its own.
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  const std::string output = ::testing::internal::GetCapturedStdout();
  // Equality, not a search: this one line is all that open_root may print.
  EXPECT_EQ(output, "user " + user.name + " on os linux\n");
  const std::string home = get_root_dir("linux", user.name, user.home);
  auto expected = open_dir(home);
  // Both must agree even in failure, so a home that cannot be listed is still checked this far
  // before the test is skipped.
  ASSERT_EQ(listing.ok(), expected.ok());
  if (!listing.ok()) GTEST_SKIP() << "the home directory " << home << " cannot be listed";
  EXPECT_EQ(listing.value().current_path, home);
  EXPECT_EQ(names_of(listing.value()), names_of(expected.value()));
}

TEST(OpenRoot, FailsWithTheRootTextWhenTheHomeCannotBeListed) {
  // The unprivileged user's home ("/nonexistent" on Debian) is missing or closed to it.
  const std::string answer = run_unprivileged([] {
    // Read inside the callback, so that it gives the home of the unprivileged user and not that of
    // the user running the tests.
    const LoginUser user = login_user();
    ::testing::internal::CaptureStdout();
    auto listing = open_root();
    ::testing::internal::GetCapturedStdout();
    if (listing.ok()) return "listed " + listing.value().current_path;
    // The home and the error travel in one string, split again at the first "|" below.
    return user.home + "|" + root_listing_error_text(listing.error());
  });
  if (answer.rfind("listed ", 0) == 0) GTEST_SKIP() << "the unprivileged home can be " << answer;
  const std::string home = answer.substr(0, answer.find('|'));
  const std::string text = answer.substr(answer.find('|') + 1);
  // Only the beginning is compared, since the system's reason differs between a missing home and a
  // closed one.
  EXPECT_EQ(text.rfind("Error reading root file system: Error reading directory ", 0), 0u) << text;
  // An empty path cannot be listed either, so without this check an empty home would pass for the
  // failure meant here.
  EXPECT_NE(home, "");
}

TEST(OpenRoot, StartsAtTheFolderOrTheFileItWasGiven) {
  TempDir dir;
  make_basic_tree(dir.path());
  // A folder is listed itself and nothing is focused; a file has its parent listed and is focused
  // by its full path. A trailing slash on the folder is kept.
  const struct {
    std::string start;
    std::string listed;
    std::string focus;
  } cases[] = {
      {dir / "docs", dir / "docs", ""},
      {dir / "docs/", dir / "docs/", ""},
      {dir / "docs/notes.txt", dir / "docs", dir / "docs/notes.txt"},
      {dir / "readme.md", dir.path(), dir / "readme.md"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    auto listing = open_root(c.start);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(listing.ok()) << c.start;
    EXPECT_EQ(listing.value().current_path, c.listed) << c.start;
    EXPECT_EQ(listing.value().focus, c.focus) << c.start;
    EXPECT_FALSE(listing.value().start_failure) << c.start;
  }
}

TEST(OpenRoot, ShowsAStartInItsFolderWhenAskedEvenAFolder) {
  TempDir dir;
  make_basic_tree(dir.path());
  // The same "docs" that is listed itself by default is now focused in its parent. "/" has no
  // parent, so it is listed itself with an empty focus.
  const struct {
    std::string start;
    std::string listed;
    std::string focus;
  } cases[] = {
      {dir / "docs", dir.path(), dir / "docs"},
      {dir / "docs/notes.txt", dir / "docs", dir / "docs/notes.txt"},
      {"/", "/", ""},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    auto listing = open_root(c.start, nullptr, true);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(listing.ok()) << c.start;
    EXPECT_EQ(listing.value().current_path, c.listed) << c.start;
    EXPECT_EQ(listing.value().focus, c.focus) << c.start;
  }
}

TEST(OpenRoot, ShowsHomeAndSaysWhyWhenTheStartCannotBeListed) {
  TempDir dir;
  // The newline would split the message on standard error in two, the second part looking like a
  // message of its own.
  const std::string missing = dir / "gone\nfake line";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  auto listing = open_root(missing);
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  ::testing::internal::GetCapturedStdout();
  // Both captures end before the skip below, which returns from the test and would otherwise leave
  // them running.
  const std::string errors = ::testing::internal::GetCapturedStderr();
  const std::string home = get_root_dir("linux", login_user().name, login_user().home);
  if (!open_dir(home).ok()) GTEST_SKIP() << "the home directory " << home << " cannot be listed";
  // A start that cannot be listed does not fail the call: home is listed and the failure goes
  // along in start_failure.
  ASSERT_TRUE(listing.ok());
  EXPECT_EQ(listing.value().current_path, home);
  ASSERT_TRUE(listing.value().start_failure);
  // The path here keeps its raw newline; the escaping applies to the printed line.
  EXPECT_EQ(listing.value().start_failure->path, missing);
  EXPECT_EQ(listing.value().start_failure->text,
            "Error reading directory No such file or directory (os error 2)");
  // One line, the path's control character escaped.
  EXPECT_EQ(errors, "Cannot show " + dir.path() +
                        "/gone\\nfake line: Error reading directory "
                        "No such file or directory (os error 2)\n");
  EXPECT_NE(to_json(listing.value()).find(R"("start_failure":{"path":)"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::testing
