// Tests of what a page is told of files another program dropped on its window.
#include "bridge/file_drop.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(FileDropTest, TellsThePageTheDroppedPathsAndWhereTheyFell) {
  EXPECT_EQ(files_dropped_payload("# from another program\r\nfile:///home/ann/a%20%22b%22.txt\r\n"
                                  "file://localhost/tmp/caf%C3%A9\r\n",
                                  12, 340),
            R"({"paths":["/home/ann/a \"b\".txt","/tmp/café"],"x":12,"y":340})");
}

// As with the clipboard, a list that names anything but files of this computer is not taken.
TEST(FileDropTest, ADropOfAnythingButFilesOfThisComputerTellsNothing) {
  for (const char* list :
       {"", "# only a comment\r\n", "https://example.org/x\r\n", "file://elsewhere/tmp/x\r\n",
        "file:///tmp/a\r\nhttps://example.org/x\r\n"}) {
    EXPECT_EQ(files_dropped_payload(list, 0, 0), std::nullopt) << list;
  }
}

}  // namespace
}  // namespace tarnwick
