// The Type column's data: the MIME type guessed from a name alone, its description and the
// broad kind the page draws a glyph for.
#include "core/content_types.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarnwick::testing {
namespace {

// Passes made-up names and mode bits to entry_content_type and checks the MIME string, broad kind
// and description of the object it points to. No entry is created on disk, so the answers rest on
// the arguments alone. The first test holds the mode fixed and varies the name; the second varies
// the mode too, to show when it outweighs the name. The last compares addresses to show that equal
// types share one object, and pins the text of the broad kinds.
TEST(ContentTypes, GuessesFromTheNameAndDescribesEachType) {
  const struct {
    const char* name;
    const char* mime;
    // nullptr leaves the exact wording open; such a row still has to give a non-empty description
    // that does not start with a lower-case letter.
    const char* description;
    BroadKind kind;
  } rows[] = {
      {"report.pdf", "application/pdf", "PDF document", BroadKind::pdf},
      {"photo.PNG", "image/png", "PNG image", BroadKind::image},
      {"notes.txt", "text/plain", "Plain text document", BroadKind::text},
      {"song.mp3", "audio/mpeg", "MP3 audio", BroadKind::audio},
      {"film.mkv", "video/x-matroska", "Matroska video", BroadKind::video},
      {"backup.tar.gz", "application/x-compressed-tar", nullptr, BroadKind::archive},
      {"bundle.zip", "application/zip", nullptr, BroadKind::archive},
      {"sums.ods", "application/vnd.oasis.opendocument.spreadsheet", nullptr,
       BroadKind::spreadsheet},
      {"talk.odp", "application/vnd.oasis.opendocument.presentation", nullptr,
       BroadKind::presentation},
      {"main.cpp", "text/x-c++src", nullptr, BroadKind::code},
      {"Makefile", "text/x-makefile", nullptr, BroadKind::code},
      {"setup.exe", "application/x-ms-dos-executable", nullptr, BroadKind::executable},
      {"letter.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
       nullptr, BroadKind::text},
      {"no-extension", "application/octet-stream", "Unknown", BroadKind::unknown},
      {"bad\xff\xfe.pdf", "application/pdf", "PDF document", BroadKind::pdf},
  };
  for (const auto& row : rows) {
    // 0644 sets no execute bit, so a regular file's kind here comes from its name: setup.exe is
    // executable by its suffix.
    const ContentType* type = entry_content_type(row.name, S_IFREG, S_IFREG, 0644);
    ASSERT_NE(type, nullptr) << row.name;
    EXPECT_EQ(type->mime, row.mime) << row.name;
    EXPECT_EQ(type->kind, row.kind) << row.name;
    if (row.description != nullptr) {
      EXPECT_EQ(type->description, row.description) << row.name;
    }
    // Every description is a label: its first letter in upper case.
    ASSERT_FALSE(type->description.empty()) << row.name;
    // Only ASCII a to z is refused, so a description that opens with a digit would pass. The
    // emptiness check above must stay fatal, since this line reads the first character.
    EXPECT_FALSE(type->description[0] >= 'a' && type->description[0] <= 'z') << row.name;
  }
}

TEST(ContentTypes, TypesFollowWhatTheEntryIs) {
  const struct {
    const char* name;
    // own_kind is the entry itself and kind is what it leads to, with 0 for not known. A link to a
    // folder is thus S_IFLNK with S_IFDIR and counts as a folder even when named .png, while a
    // link with kind 0 stays a link.
    mode_t own_kind, kind, permissions;
    const char* mime;  // nullptr: no type
    BroadKind kind_expected;
  } rows[] = {
      {"Pictures", S_IFDIR, S_IFDIR, 0755, "inode/directory", BroadKind::folder},
      {"to-pictures.png", S_IFLNK, S_IFDIR, 0755, "inode/directory", BroadKind::folder},
      {"build.sh", S_IFREG, S_IFREG, 0755, "application/x-shellscript", BroadKind::executable},
      {"build.sh", S_IFREG, S_IFREG, 0644, "application/x-shellscript", BroadKind::code},
      {"tool", S_IFREG, S_IFREG, 0700, "application/octet-stream", BroadKind::executable},
      {"dangling.txt", S_IFLNK, 0, 0, "inode/symlink", BroadKind::link},
      {"fifo", S_IFIFO, S_IFIFO, 0644, "inode/fifo", BroadKind::unknown},
      {"gone.txt", S_IFREG, 0, 0, "text/plain", BroadKind::text},
      {"unknowable", 0, 0, 0, nullptr, BroadKind::unknown},
  };
  for (const auto& row : rows) {
    const ContentType* type = entry_content_type(row.name, row.own_kind, row.kind, row.permissions);
    // A null result is the expected answer when both kinds are 0, so the row ends before type is
    // dereferenced.
    if (row.mime == nullptr) {
      EXPECT_EQ(type, nullptr) << row.name;
      continue;
    }
    ASSERT_NE(type, nullptr) << row.name;
    EXPECT_EQ(type->mime, row.mime) << row.name;
    EXPECT_EQ(type->kind, row.kind_expected) << row.name;
  }
  EXPECT_EQ(entry_content_type("a", S_IFDIR, S_IFDIR, 0)->description, "Folder");
}

TEST(ContentTypes, EachDistinctTypeIsOneObject) {
  const ContentType& first = intern_content_type("text/plain", BroadKind::text);
  EXPECT_EQ(&first, entry_content_type("a.txt", S_IFREG, S_IFREG, 0644));
  EXPECT_EQ(&first, entry_content_type("b.txt", S_IFREG, S_IFREG, 0600));
  // The broad kind is part of a type's identity: build.sh keeps one MIME type but is code at 0644
  // and executable at 0755, which takes two objects.
  EXPECT_NE(&first, &intern_content_type("text/plain", BroadKind::executable));
  // Indexed by the enum's value, so the order must match BroadKind, and a kind added before
  // unknown needs its text at the same position.
  const char* names[] = {"folder",     "text", "image",       "audio",        "video",
                         "archive",    "pdf",  "spreadsheet", "presentation", "code",
                         "executable", "link", "unknown"};
  // unknown has to stay the last kind, because it ends the loop.
  for (int kind = 0; kind <= static_cast<int>(BroadKind::unknown); ++kind) {
    EXPECT_EQ(broad_kind_text(static_cast<BroadKind>(kind)), names[kind]);
  }
}

}  // namespace
}  // namespace tarnwick::testing
