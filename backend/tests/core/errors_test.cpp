#include "core/errors.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace tarnwick::testing {
namespace {

TEST(ErrorText, EveryOperationHasItsOwnText) {
  const struct {
    Operation operation;
    std::string text;
  } rows[] = {
      {Operation::list_directory, "Error reading directory No such file or directory (os error 2)"},
      {Operation::read_directory_entry,
       "Error getting entry in dir: No such file or directory (os error 2)"},
      {Operation::read_link, "Unable to read symlink: No such file or directory (os error 2)"},
      {Operation::read_metadata, "Error getting metadata: No such file or directory (os error 2)"},
      {Operation::open_file, "Error opening file: No such file or directory (os error 2)"},
      {Operation::watch_directory,
       "Error watching directory No such file or directory (os error 2)"},
      {Operation::walk, "IO error for operation on /x/y: No such file or directory (os error 2)"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_text({row.operation, "/x/y", ENOENT}), row.text);
  }
}

TEST(ErrorText, WrappedTextsKeepTheirInnerText) {
  EXPECT_EQ(root_listing_error_text({Operation::list_directory, "/", EACCES}),
            "Error reading root file system: Error reading directory Permission denied "
            "(os error 13)");
  EXPECT_EQ(walk_error_line({Operation::walk, "/gone", ENOENT}),
            "Error getting entry: IO error for operation on /gone: No such file or directory "
            "(os error 2)");
  EXPECT_EQ(emit_error_text("window closed"), "Error getting data: window closed");
}

}  // namespace
}  // namespace tarnwick::testing
