// The name rules and the free names a new folder and "Keep both" get.
#include "core/names.hpp"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/row_names.hpp"

namespace tarnwick::testing {
namespace {

// Leaving expected as nullopt means the name is accepted; otherwise it holds the one problem the
// rule must report.
struct NameRow {
  std::string name;  // of the test
  std::string candidate;
  std::optional<NameProblem> expected;
};

// Holds no state of its own: a row reaches the test through GetParam().
class NameRuleTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(NameRuleTest, AcceptsOrNamesTheProblem) {
  // The limit is passed in as 255, so the verdict does not depend on the file system the tests run
  // on.
  EXPECT_EQ(check_name(GetParam().candidate, 255), GetParam().expected);
}

// The nul row gives its length of 3 because a string built from the bare literal would end at the
// zero byte and test just "a". The last two rows sit on either side of the limit: 255 bytes pass,
// 256 are too long.
INSTANTIATE_TEST_SUITE_P(
    Names, NameRuleTest,
    ::testing::Values(
        NameRow{"plain", "report.pdf", std::nullopt},
        NameRow{"leading_dot", ".hidden", std::nullopt}, NameRow{"three_dots", "...", std::nullopt},
        NameRow{"spaces_and_utf8", " caf\xC3\xA9 \xE2\x9C\x93 ", std::nullopt},
        NameRow{"leading_dash", "-rf", std::nullopt}, NameRow{"star", "*", std::nullopt},
        NameRow{"empty", "", NameProblem::empty}, NameRow{"dot", ".", NameProblem::dot},
        NameRow{"dot_dot", "..", NameProblem::dot}, NameRow{"slash", "a/b", NameProblem::slash},
        NameRow{"only_slash", "/", NameProblem::slash},
        NameRow{"nul", std::string("a\0b", 3), NameProblem::nul},
        NameRow{"exactly_longest", std::string(255, 'x'), std::nullopt},
        NameRow{"one_too_long", std::string(256, 'x'), NameProblem::too_long}),
    RowName());

// A plain TEST can share the name of the fixture above, since googletest registers the
// parameterized cases under the prefixed suite Names/NameRuleTest.
TEST(NameRuleTest, LongestNameComesFromTheFileSystem) {
  EXPECT_EQ(longest_name("/tmp"), 255u);
  EXPECT_EQ(longest_name("/nonexistent-tarnwick"), 255u);  // NAME_MAX when it cannot say
}

// The extension keeps its dot, so stem and extension put together give whole again, as in "a.tar"
// + ".gz".
struct SplitRow {
  std::string name;
  std::string whole;
  std::string stem;
  std::string extension;
};

class SplitExtensionTest : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SplitExtensionTest, SplitsAtTheLastDot) {
  const auto [stem, extension] = split_extension(GetParam().whole);
  EXPECT_EQ(stem, GetParam().stem);
  EXPECT_EQ(extension, GetParam().extension);
}

// A dot at the very start or the very end starts no extension: ".bashrc" and "notes." stay whole
// in the stem, while ".x.conf" splits at its second dot.
INSTANTIATE_TEST_SUITE_P(Names, SplitExtensionTest,
                         ::testing::Values(SplitRow{"simple", "report.pdf", "report", ".pdf"},
                                           SplitRow{"two_dots", "a.tar.gz", "a.tar", ".gz"},
                                           SplitRow{"none", "Makefile", "Makefile", ""},
                                           SplitRow{"dot_file", ".bashrc", ".bashrc", ""},
                                           SplitRow{"dot_file_ext", ".x.conf", ".x", ".conf"},
                                           SplitRow{"trailing_dot", "notes.", "notes.", ""}),
                         RowName());

struct CopyNameRow {
  std::string name;
  std::string original;
  bool is_folder;
  unsigned taken_copies;  // the original and this many numbered copies are taken
  std::string expected;
};

class FreeCopyNameTest : public ::testing::TestWithParam<CopyNameRow> {};

TEST_P(FreeCopyNameTest, NumbersBeforeTheExtension) {
  const CopyNameRow& row = GetParam();
  std::set<std::string> taken{row.original};
  // Numbers start at 2 because the original counts as the first. With taken_copies 2 the loop
  // takes "Makefile (2)" and "Makefile (3)", so the free name is "Makefile (4)".
  for (unsigned number = 2; number < 2 + row.taken_copies; ++number) {
    taken.insert(numbered_copy_name(row.original, number, row.is_folder));
  }
  EXPECT_EQ(free_copy_name(row.original, row.is_folder, 255,
                           [&](const std::string& name) { return taken.count(name) > 0; }),
            row.expected);
}

// The folder row shows what is_folder changes: "v1.2" becomes "v1.2 (2)", where a file of that
// name would be split at its dot.
INSTANTIATE_TEST_SUITE_P(
    Names, FreeCopyNameTest,
    ::testing::Values(CopyNameRow{"file", "report.pdf", false, 0, "report (2).pdf"},
                      CopyNameRow{"file_third", "report.pdf", false, 1, "report (3).pdf"},
                      CopyNameRow{"folder_keeps_dots", "v1.2", true, 0, "v1.2 (2)"},
                      CopyNameRow{"no_extension", "Makefile", false, 2, "Makefile (4)"},
                      CopyNameRow{"dot_file", ".bashrc", false, 0, ".bashrc (2)"},
                      CopyNameRow{"double_extension", "a.tar.gz", false, 0, "a.tar (2).gz"}),
    RowName());

// Nothing is taken here, so the original must come back without a number.
TEST(FreeCopyNameTest, AFreeNameIsKept) {
  EXPECT_EQ(free_copy_name("x.txt", false, 255, [](const std::string&) { return false; }), "x.txt");
}

TEST(FreeCopyNameTest, ShortensTheStemOfALongNameWholeCharactersOnly) {
  // 84 three-byte characters (252 bytes) and ".txt": the copy must stay within 255 bytes.
  std::string stem;
  for (int i = 0; i < 84; ++i) stem += "\xE2\x9C\x93";
  const std::string original = stem + ".txt";
  // Only the original is taken, so number 2 is free and the one thing left to solve is the length:
  // the original alone is already 256 bytes.
  const std::string copy = free_copy_name(
      original, false, 255, [&](const std::string& name) { return name == original; });
  EXPECT_LE(copy.size(), 255u);
  // The number and the extension survive whole, 8 bytes together. That leaves 247 for the stem,
  // and 82 characters (246 bytes) are the most that fit.
  EXPECT_EQ(copy.substr(copy.size() - 8), " (2).txt");
  EXPECT_EQ((copy.size() - 8) % 3, 0u);  // no character cut in half
}

TEST(FreeFolderNameTest, CountsFromTwo) {
  std::set<std::string> taken;
  // Captures the set by reference, so each assignment to taken below changes what the same
  // predicate answers.
  const auto is_taken = [&](const std::string& name) { return taken.count(name) > 0; };
  EXPECT_EQ(free_folder_name(is_taken), "New folder");
  taken = {"New folder"};
  EXPECT_EQ(free_folder_name(is_taken), "New folder 2");
  taken = {"New folder", "New folder 2", "New folder 3"};
  EXPECT_EQ(free_folder_name(is_taken), "New folder 4");
  taken = {"New folder 2"};  // a gap: the plain name is free
  EXPECT_EQ(free_folder_name(is_taken), "New folder");
}

}  // namespace
}  // namespace tarnwick::testing
