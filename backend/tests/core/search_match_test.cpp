// A table of queries, paths and match rules with whether each matches.
#include "core/search_match.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "util/utf8.hpp"

namespace tarnwick::testing {
namespace {

// The default rule. Rows that use it expect a case-sensitive substring search over the whole path
// text, start folder included, in which * has no special meaning.
constexpr MatchRule kFullPath{};
// Folding lets REPORT find report_1.txt and eclair find a name spelled with an accented E;
// kNamesWithCase keeps to names but gives that up.
constexpr MatchRule kNames{.names = true, .fold = true};
constexpr MatchRule kNamesWithCase{.names = true, .fold = false};
constexpr MatchRule kFullPathFolded{.names = false, .fold = true};

// The rows fill this struct by position, so a new or moved field has to be matched in all of them.
// The title becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct MatchRow {
  const char* title;
  MatchRule rule;
  std::string query;
  std::string start;
  std::string path;  // the entry's path; its name is the last piece, its depth the pieces below
                     // the start
  bool matches;
};

// Builds the entry a walk would hand to the matcher, without touching the disk. The depth counts
// slashes below the start: for start /home/ann and path /home/ann/docs/report_1.txt the rest is
// /docs/report_1.txt, so the depth is 2. The path must begin with the start, which is cut off by
// length alone.
WalkEntry entry_of(const std::string& start, const std::string& path) {
  // Only the start itself is a directory and has depth 0. Other entries are given as regular
  // files, even the docs folder of name_folder_itself, so the rows say nothing about how an
  // entry's type affects a match.
  if (path == start) return {path, path.substr(path.rfind('/') + 1), S_IFDIR, 0};
  const std::string_view below = std::string_view(path).substr(start.size());
  std::size_t depth = 0;
  for (char byte : below) depth += byte == '/' ? 1 : 0;
  // A start that ends in a slash takes the first separator with it: for start / and path
  // /etc/passwd the rest is etc/passwd with one slash, and this step brings the depth to 2.
  if (start.ends_with('/')) ++depth;
  return {path, std::string_view(path).substr(path.rfind('/') + 1), S_IFREG, depth};
}

class MatchTable : public ::testing::TestWithParam<MatchRow> {};

TEST_P(MatchTable, MatchesByTheRule) {
  const MatchRow& row = GetParam();
  QueryMatcher matcher(row.query, row.start, row.rule);
  const WalkEntry entry = entry_of(row.start, row.path);
  // The path goes in twice, as raw bytes in the entry and as text with undecodable bytes replaced.
  // They differ for /h/caf\xE9: full_path_lossy_text finds the replacement character in the text,
  // while under kNames the same character is expected to match nothing.
  EXPECT_EQ(matcher.matches(entry, to_utf8_lossy(row.path)), row.matches)
      << "query \"" << row.query << "\" against " << row.path;
}

INSTANTIATE_TEST_SUITE_P(
    Queries, MatchTable,
    ::testing::Values(
        // Names: substring, any case, any accents.
        MatchRow{"name_substring", kNames, "port", "/home/ann", "/home/ann/docs/report_1.txt",
                 true},
        MatchRow{"name_upper_query", kNames, "REPORT", "/home/ann", "/home/ann/report_1.txt", true},
        MatchRow{"name_upper_name", kNames, "report", "/h", "/h/REPORT_1.TXT", true},
        MatchRow{"name_accentless_query", kNames, "eclair", "/h",
                 "/h/\xC3\x89"
                 "clair.jpg",
                 true},
        MatchRow{"name_accented_query", kNames,
                 "\xC3\xA9"
                 "clair",
                 "/h", "/h/ECLAIR.jpg", true},
        MatchRow{"name_decomposed_name", kNames, "eclair", "/h",
                 "/h/E\xCC\x81"
                 "clair",
                 true},
        MatchRow{"name_not_folder", kNames, "docs", "/h", "/h/docs/notes.txt", false},
        MatchRow{"name_folder_itself", kNames, "docs", "/h", "/h/docs", true},
        MatchRow{"name_no_match", kNames, "reports", "/h", "/h/report_1.txt", false},
        MatchRow{"name_empty_query_everything", kNames, "", "/h", "/h/a/b", true},
        // The start folder's own path never takes part.
        MatchRow{"start_path_holds_query", kNames, "ann", "/home/ann", "/home/ann/docs/x.txt",
                 false},
        MatchRow{"start_entry_never_matches", kNames, "ann", "/home/ann", "/home/ann", false},
        MatchRow{"start_name_in_relative_query", kNames, "ann/docs", "/home/ann", "/home/ann/docs",
                 false},
        MatchRow{"root_start", kNames, "etc/pass", "/", "/etc/passwd", true},
        MatchRow{"start_with_trailing_slash", kNames, "a/b", "/h/", "/h/a/b", true},
        // A query holding "/" matches the path below the start.
        MatchRow{"relative_substring", kNames, "src/main", "/p", "/p/app/src/main.cpp", true},
        MatchRow{"relative_folded", kNames, "SRC/MAIN", "/p", "/p/app/Src/Main.cpp", true},
        MatchRow{"relative_not_across_the_start", kNames, "p/app", "/p", "/p/app/x", false},
        MatchRow{"relative_leading_slash", kNames, "/main", "/p", "/p/src/main.cpp", true},
        MatchRow{"relative_leading_slash_first_level", kNames, "/main", "/p", "/p/main.cpp", false},
        // Globs: the whole name, or the whole relative path.
        MatchRow{"glob_suffix", kNames, "*.pdf", "/h", "/h/a/Paper.PDF", true},
        MatchRow{"glob_is_whole_name", kNames, "*.pdf", "/h", "/h/paper.pdf.txt", false},
        MatchRow{"glob_question_marks", kNames, "IMG_????.jpg", "/h", "/h/img_0042.JPG", true},
        MatchRow{"glob_question_marks_too_few", kNames, "IMG_????.jpg", "/h", "/h/IMG_042.jpg",
                 false},
        MatchRow{"glob_question_mark_is_one_character", kNames, "caf?", "/h", "/h/caf\xC3\xA9",
                 true},
        MatchRow{"glob_backtracks", kNames, "*a*b*c", "/h", "/h/xaxbxbxcxc", true},
        MatchRow{"glob_backtracks_fails", kNames, "*a*b*c", "/h", "/h/xaxcxb", false},
        MatchRow{"glob_star_alone", kNames, "*", "/h", "/h/anything", true},
        MatchRow{"glob_relative_whole", kNames, "src/*.cpp", "/p", "/p/src/a/b.cpp", true},
        MatchRow{"glob_relative_anchored", kNames, "src/*.cpp", "/p", "/p/app/src/b.cpp", false},
        MatchRow{"glob_accent_folded", kNames, "*ECLAIR*", "/h",
                 "/h/les \xC3\xA9"
                 "clairs",
                 true},
        MatchRow{"bracket_is_literal", kNames, "[a]", "/h", "/h/x[A]y", true},
        MatchRow{"bracket_in_glob_is_literal", kNames, "[ab]*", "/h", "/h/a.txt", false},
        MatchRow{"backslash_is_literal", kNames, "a\\*", "/h", "/h/A\\bc", true},
        // Names that are not UTF-8: their bytes, what decodes folded.
        MatchRow{"latin1_name_ascii_part_folded", kNames, "cafe", "/h", "/h/CAFE\xE9", true},
        MatchRow{"latin1_byte_not_an_accent", kNames, "caf\xC3\xA9", "/h", "/h/caf\xE9", false},
        MatchRow{"latin1_byte_by_question_mark", kNames, "caf?", "/h", "/h/caf\xE9", true},
        MatchRow{"latin1_byte_is_one_character", kNames, "caf??", "/h", "/h/caf\xE9", false},
        MatchRow{"invalid_bytes_then_accent", kNames, "e", "/h", "/h/\xF0\xC3\x89", true},
        MatchRow{"replacement_character_not_a_wildcard", kNames, "\xEF\xBF\xBD", "/h", "/h/caf\xE9",
                 false},
        // Case kept when the rule does not fold.
        MatchRow{"names_with_case_no_match", kNamesWithCase, "REPORT", "/h", "/h/report", false},
        MatchRow{"names_with_case_match", kNamesWithCase, "Rep*", "/h", "/h/Report", true},
        // The full-path rule: a case-sensitive substring of the whole path text.
        MatchRow{"full_path_start_holds_query", kFullPath, "ann", "/home/ann", "/home/ann/x", true},
        MatchRow{"full_path_start_entry", kFullPath, "ann", "/home/ann", "/home/ann", true},
        MatchRow{"full_path_case", kFullPath, "REPORT", "/h", "/h/report_1.txt", false},
        MatchRow{"full_path_star_is_literal", kFullPath, "*.txt", "/h", "/h/a.txt", false},
        MatchRow{"full_path_star_literal_found", kFullPath, "*.txt", "/h", "/h/*.txt", true},
        MatchRow{"full_path_lossy_text", kFullPath, "caf\xEF\xBF\xBD", "/h", "/h/caf\xE9", true},
        MatchRow{"full_path_folded", kFullPathFolded, "HOME/ANN/x", "/home/ann", "/home/ann/X",
                 true}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace tarnwick::testing
