// Tests of the failure texts: each operation's own text, the wrapped texts, and a failed launcher's
// first error line.
#include "core/errors.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace tarnwick::testing {
namespace {

// The rows share one path and one errno, so the expected texts differ by operation alone. Only the
// walk text shows the path /x/y. The texts for listing and watching a directory run straight into
// the system's message without a colon, and the comparison is exact.
TEST(ErrorText, EveryOperationHasItsOwnText) {
  const struct {
    Operation operation;
    std::string text;
  } rows[] = {
      {Operation::list_directory, "Error reading directory No such file or directory (os error 2)"},
      {Operation::read_directory_entry,
       "Error getting entry in dir: No such file or directory (os error 2)"},
      {Operation::open_file, "Error opening file: No such file or directory (os error 2)"},
      {Operation::watch_directory,
       "Error watching directory No such file or directory (os error 2)"},
      {Operation::walk, "IO error for operation on /x/y: No such file or directory (os error 2)"},
      {Operation::file_system_space,
       "Error reading file system space: No such file or directory (os error 2)"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_text({row.operation, "/x/y", ENOENT}), row.text);
  }
}

// Each wrapper only puts its own prefix before a finished text. For the root listing, "Error
// reading root file system: " precedes what error_text gives for list_directory with EACCES, so
// the path "/" does not appear.
TEST(ErrorText, WrappedTextsKeepTheirInnerText) {
  EXPECT_EQ(root_listing_error_text({Operation::list_directory, "/", EACCES}),
            "Error reading root file system: Error reading directory Permission denied "
            "(os error 13)");
  EXPECT_EQ(walk_error_line({Operation::walk, "/gone", ENOENT}),
            "Error getting entry: IO error for operation on /gone: No such file or directory "
            "(os error 2)");
  EXPECT_EQ(emit_error_text("window closed"), "Error getting data: window closed");
}

// The launcher's first output line, without its line end, becomes the message. When that line is
// blank, the message tells how the launcher ended instead, by exit status or by signal.
TEST(ErrorText, AFailedLauncherGivesItsFirstErrorLineOrHowItEnded) {
  using End = LauncherFailure::End;
  // This is 100 bytes over the bound, so the expected text keeps exactly kLauncherLineBytes of it.
  const std::string long_line(kLauncherLineBytes + 100, 'x');
  // A two-byte character that would straddle the bound is left out whole.
  const std::string straddling = std::string(kLauncherLineBytes - 1, 'y') + "\xC3\xA9 tail";
  // A blank first line is not skipped in favour of a later one: "\nthe second line\n" with status
  // 1 reports the status. The byte \xFF comes out as \xEF\xBF\xBD, the UTF-8 form of U+FFFD. In
  // the straddling row the two-byte character would end one byte past the bound, so just the
  // kLauncherLineBytes - 1 letters before it remain.
  const struct {
    End end;
    int number;
    std::string output;
    std::string text;
  } rows[] = {
      {End::exit_status, 2, "xdg-open: file '/x' does not exist\nUsage: ...\n",
       "Error opening file: xdg-open: file '/x' does not exist"},
      {End::exit_status, 4, "", "Error opening file: the launcher exited with status 4"},
      {End::exit_status, 1, "\nthe second line\n",
       "Error opening file: the launcher exited with status 1"},
      {End::exit_status, 1, " \t\r\n", "Error opening file: the launcher exited with status 1"},
      {End::exit_status, 3, "a line\r\n", "Error opening file: a line"},
      {End::exit_status, 3, "no line end", "Error opening file: no line end"},
      {End::exit_status, 3, "bad \xFF byte\n", "Error opening file: bad \xEF\xBF\xBD byte"},
      {End::exit_status, 3, long_line,
       "Error opening file: " + long_line.substr(0, kLauncherLineBytes)},
      {End::exit_status, 3, straddling,
       "Error opening file: " + std::string(kLauncherLineBytes - 1, 'y')},
      {End::signal, 9, "", "Error opening file: the launcher was killed by signal 9"},
      {End::signal, 15, "stopping\n", "Error opening file: stopping"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_text(LauncherFailure{row.end, row.number, row.output}), row.text) << row.output;
    // Wrapping the failure in OpenFileError must not change its text.
    EXPECT_EQ(error_text(OpenFileError(LauncherFailure{row.end, row.number, row.output})),
              row.text);
  }
  EXPECT_EQ(error_text(OpenFileError(OsError{Operation::open_file, "/x", ENOENT})),
            "Error opening file: No such file or directory (os error 2)");
}

// The link is shown by the last part of its path, its target as written in the link, so "../gone"
// stays relative. Bytes that are not UTF-8 become U+FFFD in both.
TEST(ErrorText, ALinkToNothingNamesTheLinkAndItsTarget) {
  const struct {
    DanglingLink link;
    std::string text;
  } rows[] = {
      {{"/home/ann/old", "/media/usb/old"},
       "old is a link to /media/usb/old, which does not exist"},
      {{"/a/b/link", "../gone"}, "link is a link to ../gone, which does not exist"},
      {{"/a/bad\xFFname", "tar\xFEget"},
       "bad\uFFFDname is a link to tar\uFFFDget, which does not exist"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_text(row.link), row.text);
    EXPECT_EQ(error_text(OpenFileError(row.link)), row.text);
  }
}

}  // namespace
}  // namespace tarnwick::testing
