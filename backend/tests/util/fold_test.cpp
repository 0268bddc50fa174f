// A table of texts and their folded forms for matching that ignores case and accents.
#include "util/fold.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

// Checks text folding against a table of rows, each an input and the exact bytes expected back.
// Each row runs as a test of its own, through both fold_text and append_folded, so the two must
// agree.
struct FoldRow {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* title;
  std::string text;
  std::string folded;
};

class FoldTable : public ::testing::TestWithParam<FoldRow> {};

TEST_P(FoldTable, FoldsCaseAndAccentsAndKeepsWhatDoesNotDecode) {
  EXPECT_EQ(fold_text(GetParam().text), GetParam().folded);
  // The capital K is deliberate bait: folding the whole string instead of the added part would
  // turn it into "kept " and fail the comparison.
  std::string appended = "Kept ";
  append_folded(appended, GetParam().text);
  EXPECT_EQ(appended, "Kept " + GetParam().folded) << "appending leaves what was there";
}

// Some literals are split because a hex escape swallows each hex digit after it: in "\x89" "clair"
// the c would otherwise join the number. É gives "eclair" both as C3 89 and as E with CC 81, and Ü
// becomes u, but sharp s stays. Bytes that do not decode are kept while the ASCII between them
// still folds: C3 45 E2 82 gives C3 65 E2 82.
INSTANTIATE_TEST_SUITE_P(
    Texts, FoldTable,
    ::testing::Values(FoldRow{"empty", "", ""}, FoldRow{"ascii", "Report_1.TXT", "report_1.txt"},
                      FoldRow{"ascii_punctuation_kept", "@[Z]`{~", "@[z]`{~"},
                      FoldRow{"precomposed_accent",
                              "\xC3\x89"
                              "clair",
                              "eclair"},  // É
                      FoldRow{"combining_accent",
                              "E\xCC\x81"
                              "clair",
                              "eclair"},  // E + U+0301
                      FoldRow{"german_sharp_s_and_umlaut",
                              "Stra\xC3\x9F"
                              "e \xC3\x9C",
                              "stra\xC3\x9F"
                              "e u"},
                      FoldRow{"ligature", "\xEF\xAC\x81le", "file"},           // U+FB01
                      FoldRow{"fullwidth", "\xEF\xBC\xA1\xEF\xBD\x82", "ab"},  // Ａｂ
                      FoldRow{"greek_sigmas", "\xCE\xA3\xCF\x82\xCF\x83",
                              "\xCF\x83\xCF\x83\xCF\x83"},
                      FoldRow{"cyrillic", "\xD0\x81\xD0\x96", "\xD0\xB5\xD0\xB6"},  // Ё Ж -> е ж
                      FoldRow{"dotted_capital_i", "\xC4\xB0", "i"},
                      FoldRow{"hangul_syllable_decomposed", "\xED\x95\x9C",
                              "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"},  // 한 -> ᄒ ᅡ ᆫ
                      FoldRow{"unchanged_cjk", "\xE6\x96\x87", "\xE6\x96\x87"},
                      FoldRow{"emoji_unchanged", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                      FoldRow{"invalid_byte_kept",
                              "A\xFF"
                              "B",
                              "a\xFF"
                              "b"},
                      FoldRow{"truncated_sequence_kept",
                              "\xC3"
                              "E\xE2\x82",
                              "\xC3"
                              "e\xE2\x82"},
                      FoldRow{"latin1_name_kept_and_ascii_folded", "CAF\xC9", "caf\xC9"},
                      FoldRow{"surrogate_bytes_kept", "\xED\xA0\x80X", "\xED\xA0\x80x"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace tarnwick
