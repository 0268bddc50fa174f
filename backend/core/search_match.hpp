// Matching a search query against walk entries: by the whole path text, or by name or relative
// path, ignoring case and accents, as a substring or a glob.
#pragma once

// Whether a walked entry matches a search's query, by the rule the search was given.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/walk.hpp"

namespace tarnwick {

/// How a query is matched. The default is the full-path rule: the query as a case-sensitive
/// substring of the entry's whole path text.
struct MatchRule {
  /// Matches each entry's name, or, for a query holding "/", its path below the start folder;
  /// the start entry never matches. A query holding "*" or "?" is then a glob over the whole
  /// name or relative path ("*" any run of characters, "/" included; "?" one character);
  /// otherwise a substring. "[" and "\" are always literal.
  bool names = false;
  /// Ignores case and accents on both sides (append_folded).
  bool fold = false;
};

/// A query prepared once for the matches of one search.
class QueryMatcher {
 public:
  /// Prepares `query` for a walk started at `start` (the start path as the walk was given it).
  QueryMatcher(std::string_view query, std::string_view start, MatchRule rule);

  /// True when `entry` matches; `path_text` is its path as valid UTF-8 (each ill-formed part
  /// replaced), which the full-path rule matches. Names and relative paths are matched on
  /// their own bytes, folding only what decodes.
  bool matches(const WalkEntry& entry, std::string_view path_text);

 private:
  enum class Piece { literal, any_character, any_run };
  struct Token {
    Piece piece;
    std::string text;  // a literal's text, folded when the rule folds
  };

  bool matches_text(std::string_view subject);
  bool matches_glob(std::string_view subject) const;

  MatchRule rule_;
  bool glob_ = false;
  bool relative_ = false;
  std::size_t relative_offset_ = 0;  // where a path below the start begins its first name
  std::string literal_;              // the substring sought, folded when the rule folds
  std::vector<Token> tokens_;        // the glob, when the query is one
  std::string folded_;               // the subject's folded text, reused from entry to entry
};

}  // namespace tarnwick
