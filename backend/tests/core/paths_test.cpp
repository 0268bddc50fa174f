#include "core/paths.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/fixture_tree.hpp"

namespace tarnwick::testing {
namespace {

std::string lstat_kind_text(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return "lstat failed";
  auto type = check_type(status.st_mode, path);
  return type.ok() ? std::string(entry_kind_text(type.value())) : error_text(type.error());
}

TEST(CheckType, ClassifiesEveryKindOfEntry) {
  TempDir dir;
  make_link_tree(dir.path());
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    const char* name;
    std::string expected;
  } rows[] = {
      {"file.txt", "file"},
      {"dir", "dir"},
      {"fifo", "unknown"},
      {"socket", "unknown"},
      {"to_file", "file"},
      {"to_dir", "dir"},
      {"to_link", "file"},
      {"broken", "Error getting metadata: No such file or directory (os error 2)"},
      {"loop", "Error getting metadata: Too many levels of symbolic links (os error 40)"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(lstat_kind_text(dir / row.name), row.expected) << row.name;
  }
  close(socket_fd);
}

TEST(CheckType, ResolvesARelativeTargetBesideTheLinkNotTheWorkingDirectory) {
  TempDir dir;
  make_link_tree(dir.path());
  TempDir elsewhere;
  make_dir(elsewhere / "file.txt");  // a directory of the same name where we stand
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  const std::string kind = lstat_kind_text(dir / "to_file");
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(kind, "file");
}

TEST(CheckType, ReportsAnUnreadableLink) {
  // A path that is not a link at all cannot be read as one.
  TempDir dir;
  make_file(dir / "plain");
  auto type = check_type(S_IFLNK, dir / "plain");
  ASSERT_FALSE(type.ok());
  EXPECT_EQ(error_text(type.error()), "Unable to read symlink: Invalid argument (os error 22)");
}

TEST(PathHelpers, NamesDotsAndRoots) {
  const struct {
    std::string path, name;
    bool dot;
  } rows[] = {
      {"/Users/ann/notes.txt", "notes.txt", false},
      {"notes.txt", "notes.txt", false},
      {"/a/b/", "", false},
      {"", "", false},
      {"/a/.config", ".config", true},
      {"/a/file.tar.gz", "file.tar.gz", false},
      {".", ".", true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(get_file_name(row.path), row.name) << row.path;
    EXPECT_EQ(check_dot(row.path), row.dot) << row.path;
  }
  EXPECT_EQ(kOsName, "linux");
}

TEST(GetRootDir, IsTheHomeFromTheUserDatabaseOrTheRootWhenThatIsNoPath) {
  const struct {
    std::string_view os, home, root;
  } rows[] = {
      {"windows", "/home/ann", "C:\\"},
      {"macos", "/home/ann", "/Users/ann"},
      {"linux", "/home/ann", "/home/ann"},
      {"linux", "/home/ann/", "/home/ann/"},
      {"linux", "/", "/"},
      {"MacOS", "/srv/ann", "/srv/ann"},
      // No home, a relative one, or one that is not text: the file-system root.
      {"linux", "", "/"},
      {"linux", "home/ann", "/"},
      {"linux", "/home/\xff", "/"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(get_root_dir(row.os, "ann", row.home), row.root) << row.os << " " << row.home;
  }
}

}  // namespace
}  // namespace tarnwick::testing
