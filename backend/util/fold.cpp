// Folding by a table generated from the Unicode data (fold_table.inc), Hangul by rule.
#include "util/fold.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "util/utf8.hpp"

namespace tarnwick {

namespace {

// One code point the folding changes: it becomes `length` bytes of kFoldPool from `offset`.
struct FoldEntry {
  std::uint32_t code_point;
  // Offsets are 16 bits and lengths 8, so an entry can only start within the first 65536 bytes of
  // the pool and span at most 255.
  std::uint16_t offset;
  std::uint8_t length;
};

#include "util/fold_table.inc"

constexpr char32_t kHangulFirst = 0xAC00, kHangulLast = 0xD7A3;
// The trail base is one below the first trailing consonant, U+11A8, because a trail index of 0
// means the syllable has none.
constexpr char32_t kLeadFirst = 0x1100, kVowelFirst = 0x1161, kTrailBase = 0x11A7;
constexpr char32_t kVowelCount = 21, kTrailCount = 28;

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

char lower_ascii(unsigned char byte) {
  // Bytes below 'A' wrap to huge unsigned values, so one comparison tests both ends of the range.
  return static_cast<char>(static_cast<unsigned>(byte - 'A') < 26u ? byte + ('a' - 'A') : byte);
}

// Appends the folded form of one decoded, non-ASCII code point whose bytes are `original`.
void append_folded_code_point(std::string& out, char32_t code_point, std::string_view original) {
  if (code_point >= kHangulFirst && code_point <= kHangulLast) {
    // Syllables are numbered by lead, then vowel, then trail. U+D55C has index 10588: 10588 / 588
    // = 18 gives U+1112, the remainder 4 / 28 = 0 gives U+1161, and 10588 % 28 = 4 gives U+11AB.
    const char32_t index = code_point - kHangulFirst;
    append_utf8(out, kLeadFirst + index / (kVowelCount * kTrailCount));
    append_utf8(out, kVowelFirst + (index % (kVowelCount * kTrailCount)) / kTrailCount);
    if (index % kTrailCount != 0) append_utf8(out, kTrailBase + index % kTrailCount);
    return;
  }
  const FoldEntry* end = kFoldEntries + kFoldEntryCount;
  // The binary search needs kFoldEntries sorted by ascending code point.
  const FoldEntry* found = std::lower_bound(
      kFoldEntries, end, code_point,
      [](const FoldEntry& entry, char32_t wanted) { return entry.code_point < wanted; });
  // The search yields the first entry not below the code point, which may belong to a later one,
  // hence the equality test.
  if (found == end || found->code_point != code_point) {
    out.append(original);
    return;
  }
  out.append(reinterpret_cast<const char*>(kFoldPool) + found->offset, found->length);
}

}  // namespace

void append_folded(std::string& out, std::string_view text) {
  // The ASCII run at the front, which is mostly all of it, is written in place.
  const std::size_t base = out.size();
  // This may reallocate, so `text` must not be a view into `out`.
  out.resize(base + text.size());
  char* written = out.data() + base;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) break;
    written[at] = lower_ascii(byte);
  }
  // Cuts off the bytes the run did not fill, so that the appends below continue right after it.
  out.resize(base + at);
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out += lower_ascii(byte);
      ++at;
      continue;
    }
    const std::size_t start = at;
    // Moves `at` past the whole sequence, even an ill-formed one: for E2 82 followed by 'x' it
    // advances by two, and both bytes are copied as they are.
    const auto code_point = next_code_point(text, at);
    const std::string_view original = text.substr(start, at - start);
    if (code_point) {
      append_folded_code_point(out, *code_point, original);
    } else {
      out.append(original);
    }
  }
}

std::string fold_text(std::string_view text) {
  std::string out;
  // Only a first guess: a three-byte Hangul syllable folds to six or nine bytes.
  out.reserve(text.size());
  append_folded(out, text);
  return out;
}

}  // namespace tarnwick
