// The match rules of a search: full path, or name and relative path with folding and globs.
#include "core/search_match.hpp"

#include <algorithm>
#include <utility>

#include "util/fold.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

namespace {

// The length of the unit at `at`: a whole UTF-8 sequence, or one ill-formed part.
std::size_t unit_length(std::string_view text, std::size_t at) {
  if (static_cast<unsigned char>(text[at]) < 0x80) return 1;
  std::size_t next = at;
  next_code_point(text, next);
  return next - at;
}

}  // namespace

QueryMatcher::QueryMatcher(std::string_view query, std::string_view start, MatchRule rule)
    : rule_(rule) {
  const auto prepared = [&](std::string_view text) {
    return rule.fold ? fold_text(text) : std::string(text);
  };
  if (!rule.names) {
    literal_ = prepared(query);
    return;
  }
  relative_ = query.find('/') != std::string_view::npos;
  // The walk joins names to its start with one "/", unless the start already ends with one.
  relative_offset_ = start.size() + (!start.empty() && start.back() == '/' ? 0 : 1);
  glob_ = query.find_first_of("*?") != std::string_view::npos;
  if (!glob_) {
    literal_ = prepared(query);
    return;
  }
  std::size_t at = 0;
  while (at < query.size()) {
    const char byte = query[at];
    if (byte == '*') {
      if (tokens_.empty() || tokens_.back().piece != Piece::any_run) {
        tokens_.push_back({Piece::any_run, {}});
      }
      ++at;
    } else if (byte == '?') {
      tokens_.push_back({Piece::any_character, {}});
      ++at;
    } else {
      const std::size_t end = std::min(query.find_first_of("*?", at), query.size());
      std::string literal = prepared(query.substr(at, end - at));
      if (!literal.empty()) tokens_.push_back({Piece::literal, std::move(literal)});
      at = end;
    }
  }
}

bool QueryMatcher::matches(const WalkEntry& entry, std::string_view path_text) {
  if (!rule_.names) return matches_text(path_text);
  if (entry.depth == 0) return false;
  std::string_view subject = entry.name;
  if (relative_) {
    subject = entry.path.size() > relative_offset_ ? entry.path.substr(relative_offset_)
                                                   : std::string_view();
  }
  return matches_text(subject);
}

bool QueryMatcher::matches_text(std::string_view subject) {
  if (rule_.fold) {
    folded_.clear();
    append_folded(folded_, subject);
    subject = folded_;
  }
  if (glob_) return matches_glob(subject);
  return subject.find(literal_) != std::string_view::npos;
}

// Wildcard matching that remembers only the last "*" tried: on a mismatch, that "*" takes one
// more unit and the rest is tried again from there. Literals are valid UTF-8, so one that
// matches starts and ends on unit boundaries of the subject.
bool QueryMatcher::matches_glob(std::string_view subject) const {
  std::size_t token = 0, at = 0;
  std::size_t run = tokens_.size();  // the last "*" met, none yet
  std::size_t run_at = 0;            // where the text that "*" takes ends
  while (at < subject.size()) {
    if (token < tokens_.size()) {
      const Token& next = tokens_[token];
      if (next.piece == Piece::any_character) {
        at += unit_length(subject, at);
        ++token;
        continue;
      }
      if (next.piece == Piece::literal && subject.substr(at).starts_with(next.text)) {
        at += next.text.size();
        ++token;
        continue;
      }
      if (next.piece == Piece::any_run) {
        run = token++;
        run_at = at;
        continue;
      }
    }
    if (run == tokens_.size()) return false;
    run_at += unit_length(subject, run_at);
    at = run_at;
    token = run + 1;
  }
  while (token < tokens_.size() && tokens_[token].piece == Piece::any_run) ++token;
  return token == tokens_.size();
}

}  // namespace tarnwick
