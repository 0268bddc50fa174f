// What sort of file an entry is, for the page's Type column and glyph: the MIME type guessed
// from the name alone, its description from the shared MIME database and a broad kind.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace tarnwick {

/// The broad kinds the page draws a glyph for.
enum class BroadKind {
  folder,
  text,
  image,
  audio,
  video,
  archive,
  pdf,
  spreadsheet,
  presentation,
  code,
  executable,
  link,
  unknown,
};

/// The page's name for a broad kind: "folder", "text", "image", "audio", "video", "archive",
/// "pdf", "spreadsheet", "presentation", "code", "executable", "link" or "unknown".
std::string_view broad_kind_text(BroadKind kind);

/// The broad kind of a MIME type; `executable` says the file has an execute permission bit,
/// which makes a type that says nothing else (unknown data, a script) an executable.
BroadKind broad_kind_of(std::string_view mime, bool executable);

/// One distinct type: the MIME type, its description for people and its broad kind. Types
/// are interned: one object per distinct pair of MIME type and broad kind for the life of the
/// process, so records point at them and compare them by address.
struct ContentType {
  std::string mime;
  std::string description;  // from the shared MIME database, first letter in upper case
  BroadKind kind;
};

/// The interned type of `mime` with the broad kind `kind`; its description is looked up once.
const ContentType& intern_content_type(std::string_view mime, BroadKind kind);

/// The MIME type the shared MIME database gives the file name `name` (any bytes, no "/"),
/// without reading the file: "application/octet-stream" when nothing matches.
std::string guess_mime_type(std::string_view name);

/// The description of a MIME type in the user's language, first letter in upper case.
std::string mime_description(std::string_view mime);

/// The type of an entry named `name` from what it finally is (`kind`, S_IFMT bits with links
/// followed, and `permissions`); when that could not be read (`kind` 0), from its own kind
/// `own_kind` (links not followed): a link whose target cannot be read is "inode/symlink" of
/// broad kind link. Nothing when neither is known.
const ContentType* entry_content_type(std::string_view name, mode_t own_kind, mode_t kind,
                                      mode_t permissions);

}  // namespace tarnwick
