// Content types through GIO's content-type functions, which read the shared MIME database
// (GLib's own, not the window toolkit): the guess from a name and the description.
#include "core/content_types.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace tarnwick {

namespace {

// Turns a file's name and mode bits into a shared ContentType record. entry_content_type picks the
// mode to trust, type_of maps its file kind to a MIME type, and only a regular file goes through
// the name guess and broad_kind_of. intern_content_type then returns the one stored object for
// that MIME type and broad kind, adding the description when the pair is new. The interning tables
// are the only state shared between calls, and a mutex guards them. The type lists are compared by
// exact text, and the order of the tests in broad_kind_of decides between overlapping rules.
constexpr std::string_view kUnknownMime = "application/octet-stream";

// substr clamps to the length of the text, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Matches the whole string, case included, with no alias lookup; that is why the lists spell out
// variants such as "application/gzip" and "application/x-gzip".
template <std::size_t N>
bool one_of(std::string_view mime, const std::array<std::string_view, N>& types) {
  for (std::string_view type : types) {
    if (mime == type) return true;
  }
  return false;
}

// The array size must be raised with each added entry. A size larger than the list would leave
// empty views at the end, and one_of would then match an empty MIME type.
constexpr std::array<std::string_view, 24> kArchives = {
    "application/zip",
    "application/x-tar",
    "application/gzip",
    "application/x-gzip",
    "application/x-bzip2",
    "application/x-bzip",
    "application/x-xz",
    "application/x-lzma",
    "application/x-lz4",
    "application/zstd",
    "application/x-zstd",
    "application/x-7z-compressed",
    "application/vnd.rar",
    "application/x-rar",
    "application/x-rar-compressed",
    "application/x-compressed-tar",
    "application/x-bzip-compressed-tar",
    "application/x-xz-compressed-tar",
    "application/x-zstd-compressed-tar",
    "application/x-cpio",
    "application/x-archive",
    "application/java-archive",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
};

// Holds two text types, so broad_kind_of has to try this list before its general "text/" rule, or
// CSV files would come out as code.
constexpr std::array<std::string_view, 7> kSpreadsheets = {
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.ms-excel",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/x-gnumeric",
    "text/csv",
    "text/tab-separated-values",
    "application/vnd.oasis.opendocument.spreadsheet-template",
};

constexpr std::array<std::string_view, 4> kPresentations = {
    "application/vnd.oasis.opendocument.presentation",
    "application/vnd.ms-powerpoint",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    "application/vnd.oasis.opendocument.presentation-template",
};

// These count as executable whatever the permission bits say; the bits matter only for unknown
// data and shell scripts.
constexpr std::array<std::string_view, 7> kExecutables = {
    "application/x-executable", "application/x-pie-executable",
    "application/x-sharedlib",  "application/x-ms-dos-executable",
    "application/x-msdownload", "application/vnd.microsoft.portable-executable",
    "application/vnd.appimage",
};

// Languages and data formats registered under "application/", which the "text/" prefix rule cannot
// catch.
constexpr std::array<std::string_view, 14> kCodeApplications = {
    "application/javascript",    "application/json",      "application/xml",
    "application/x-shellscript", "application/x-perl",    "application/x-php",
    "application/x-ruby",        "application/sql",       "application/x-python",
    "application/typescript",    "application/x-yaml",    "application/toml",
    "application/x-m4",          "application/x-desktop",
};

// Word-processor and book formats that share the text kind. "application/x-zerosize" is here so
// that an empty file shows as text, not as unknown.
constexpr std::array<std::string_view, 7> kDocuments = {
    "application/vnd.oasis.opendocument.text",
    "application/msword",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/rtf",
    "application/x-abiword",
    "application/epub+zip",
    "application/x-zerosize",
};

// Plain text types that are prose or records rather than code.
constexpr std::array<std::string_view, 7> kTextNotCode = {
    "text/plain",       "text/markdown",  "text/x-readme",  "text/x-log",
    "text/x-changelog", "text/x-copying", "text/x-authors",
};

}  // namespace

// The switch has no default, which lets a compiler warn when a new kind lacks a case. A value
// outside the enumerators also ends at "unknown".
std::string_view broad_kind_text(BroadKind kind) {
  switch (kind) {
    case BroadKind::folder:
      return "folder";
    case BroadKind::text:
      return "text";
    case BroadKind::image:
      return "image";
    case BroadKind::audio:
      return "audio";
    case BroadKind::video:
      return "video";
    case BroadKind::archive:
      return "archive";
    case BroadKind::pdf:
      return "pdf";
    case BroadKind::spreadsheet:
      return "spreadsheet";
    case BroadKind::presentation:
      return "presentation";
    case BroadKind::code:
      return "code";
    case BroadKind::executable:
      return "executable";
    case BroadKind::link:
      return "link";
    case BroadKind::unknown:
      break;
  }
  return "unknown";
}

// The first matching rule wins, so specific types come before prefixes. For example "text/csv" is
// a spreadsheet, "text/plain" is text, and "text/x-python" falls through to code.
// "application/x-shellscript" is an executable with an execute bit and code without one.
BroadKind broad_kind_of(std::string_view mime, bool executable) {
  if (mime == "inode/directory") return BroadKind::folder;
  if (mime == "inode/symlink") return BroadKind::link;
  if (mime == "application/pdf") return BroadKind::pdf;
  if (one_of(mime, kExecutables)) return BroadKind::executable;
  // A file marked executable whose name says nothing else, or names a script, runs.
  if (executable && (mime == kUnknownMime || mime == "application/x-shellscript")) {
    return BroadKind::executable;
  }
  if (starts_with(mime, "image/")) return BroadKind::image;
  if (starts_with(mime, "audio/")) return BroadKind::audio;
  if (starts_with(mime, "video/")) return BroadKind::video;
  if (one_of(mime, kArchives)) return BroadKind::archive;
  if (one_of(mime, kSpreadsheets)) return BroadKind::spreadsheet;
  if (one_of(mime, kPresentations)) return BroadKind::presentation;
  if (one_of(mime, kCodeApplications)) return BroadKind::code;
  if (one_of(mime, kDocuments) || one_of(mime, kTextNotCode)) return BroadKind::text;
  // Every other text type the database knows is a language: sources, markup, build files.
  if (starts_with(mime, "text/")) return BroadKind::code;
  return BroadKind::unknown;
}

// The view need not end in a null byte, which GIO requires, so the name is copied first.
std::string guess_mime_type(std::string_view name) {
  const std::string file_name(name);
  // With no data the guess reads nothing; the answer is always a MIME type on this system.
  gchar* guessed = g_content_type_guess(file_name.c_str(), nullptr, 0, nullptr);
  // A null result must be caught here, since building a std::string from a null pointer is
  // undefined.
  std::string mime = guessed != nullptr ? guessed : std::string(kUnknownMime);
  g_free(guessed);
  return mime;
}

std::string mime_description(std::string_view mime) {
  const std::string type(mime);
  gchar* described = g_content_type_get_description(type.c_str());
  std::string text = described != nullptr ? described : type;
  g_free(described);
  // g_utf8_get_char is undefined on malformed input, so an empty or invalid text is returned
  // unchanged before the first letter is touched.
  if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return text;
  }
  // The database writes some descriptions in lower case ("plain text document"); the Type
  // column shows each as a label.
  const gunichar first = g_utf8_get_char(text.c_str());
  const gunichar upper = g_unichar_toupper(first);
  if (upper == first) return text;
  // g_unichar_to_utf8 writes at most six bytes and no terminating null, so the string is built
  // from the returned length. The upper-case letter may take a different number of bytes than the
  // original, hence the rebuild rather than an overwrite in place.
  char encoded[6];
  const int length = g_unichar_to_utf8(upper, encoded);
  const char* rest = g_utf8_next_char(text.c_str());
  return std::string(encoded, static_cast<std::size_t>(length)) + rest;
}

// Callers may keep the reference and compare addresses. One MIME type can have two objects: a
// shell script is interned once as code and once as executable if both occur.
const ContentType& intern_content_type(std::string_view mime, BroadKind kind) {
  static std::mutex lock;
  static std::map<std::pair<std::string, BroadKind>, const ContentType*, std::less<>> interned;
  static std::deque<ContentType> types;  // never moves or frees an element
  // Held through the description lookup too, so two threads asking for the same new pair cannot
  // both add it.
  std::lock_guard hold(lock);
  auto key = std::make_pair(std::string(mime), kind);
  if (const auto found = interned.find(key); found != interned.end()) return *found->second;
  // The record copies key.first before the next statement moves the key into the map; swapping the
  // two would store an empty MIME type.
  ContentType& type = types.emplace_back(ContentType{key.first, mime_description(mime), kind});
  interned.emplace(std::move(key), &type);
  return type;
}

namespace {

// The type of what an entry finally is, from its S_IFMT bits; for a regular file, from its
// name.
const ContentType& type_of(std::string_view name, mode_t kind, mode_t permissions) {
  // The kind must already be masked with S_IFMT, since a leftover permission bit would match no
  // case and give the unknown type.
  switch (kind) {
    case S_IFDIR:
      return intern_content_type("inode/directory", BroadKind::folder);
    case S_IFREG: {
      const std::string mime = guess_mime_type(name);
      // One execute bit of any class is enough: 0744 and 0611 count, 0644 does not.
      const bool executable = (permissions & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
      return intern_content_type(mime, broad_kind_of(mime, executable));
    }
    case S_IFLNK:
      return intern_content_type("inode/symlink", BroadKind::link);
    case S_IFIFO:
      return intern_content_type("inode/fifo", BroadKind::unknown);
    case S_IFSOCK:
      return intern_content_type("inode/socket", BroadKind::unknown);
    case S_IFCHR:
      return intern_content_type("inode/chardevice", BroadKind::unknown);
    case S_IFBLK:
      return intern_content_type("inode/blockdevice", BroadKind::unknown);
    default:
      return intern_content_type(kUnknownMime, BroadKind::unknown);
  }
}

}  // namespace

const ContentType* entry_content_type(std::string_view name, mode_t own_kind, mode_t kind,
                                      mode_t permissions) {
  if (kind != 0) return &type_of(name, kind & S_IFMT, permissions);
  // The permissions are passed as 0 because those of the final target are not known, so no execute
  // bit can influence the kind.
  if ((own_kind & S_IFMT) != 0) return &type_of(name, own_kind & S_IFMT, 0);
  return nullptr;
}

}  // namespace tarnwick
