// The bookmarks file other file managers share ("URI[ LABEL]" a line): reading it, the folder
// bookmarks it lists, the changes the page asks for, and saving it whole.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/errors.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// One line of the bookmarks file: its address as written and its label (empty: none).
struct BookmarkLine {
  std::string uri;
  std::string label;
};

/// A folder bookmark as the sidebar shows it: its path and the name shown (the label, or the
/// folder's own name without one).
struct FolderBookmark {
  std::string path;
  std::string name;
};

/// The lines of a bookmarks file's `text`, in order; blank lines are skipped and every other
/// line is kept as written, whatever its scheme, so that a rewrite keeps it.
std::vector<BookmarkLine> parse_bookmarks(std::string_view text);

/// The text of a bookmarks file holding `lines`, each ending in a line break.
std::string bookmarks_text(const std::vector<BookmarkLine>& lines);

/// The folders `lines` name: "file:" addresses of this computer that decode, each path once
/// (its first line), in order; other schemes and bad escapes are left out.
std::vector<FolderBookmark> folder_bookmarks(const std::vector<BookmarkLine>& lines);

/// Appends a bookmark of `path` unless one is there already; true when `lines` changed.
bool add_bookmark(std::vector<BookmarkLine>& lines, std::string_view path);

/// Gives every bookmark of `path` the label `name` (an empty one: the folder's own name);
/// false when `path` is not bookmarked.
bool rename_bookmark(std::vector<BookmarkLine>& lines, std::string_view path,
                     std::string_view name);

/// Removes every bookmark of `path`; false when it is not bookmarked.
bool remove_bookmark(std::vector<BookmarkLine>& lines, std::string_view path);

/// The bookmarks file below the user's configuration folder `config_home`.
std::string bookmarks_file_in(std::string_view config_home);

/// Reads the bookmarks file at `file`; a missing file holds no bookmarks.
Result<std::vector<BookmarkLine>, OsError> read_bookmarks(const std::string& file);

/// Writes `lines` as the bookmarks file `file`: a new file made beside it (never over another
/// file), written and flushed, then renamed over it; its folder is made when missing. On any
/// failure the old file stays as it was and the new one is removed. When `file` is a symbolic
/// link, the file it points to is the one replaced, so the link stays.
std::optional<OsError> save_bookmarks(const std::string& file,
                                      const std::vector<BookmarkLine>& lines);

/// What a change of the bookmarks did: changed and saved, nothing to change, or a failure.
enum class BookmarkChange { saved, unchanged };
/// Why a bookmark change failed: the system refused, or the bookmark or name was refused
/// (its text: `error_text`).
using BookmarkFailure = FileOpError;

/// Reads the bookmarks file `file`, applies `change` (which says whether it changed anything)
/// and saves it when it did; changes of this process are made one at a time.
Result<BookmarkChange, BookmarkFailure> change_bookmarks(
    const std::string& file,
    const std::function<std::optional<FileRefusal>(std::vector<BookmarkLine>&, bool& changed)>&
        change);

}  // namespace tarnwick
