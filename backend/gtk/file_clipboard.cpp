// Files on the desktop's clipboard through GtkClipboard: offered in every format other file
// managers read, and read back from the first format that names files.
#include "gtk/file_clipboard.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace tarnwick::gtk {

namespace {

// Puts files on the clipboard in several formats and reads the same formats back. An offer hands
// GTK a list of targets and a heap copy of the files; no text is made until some program pastes,
// when provide writes the one format asked for, picked by the number its target was registered
// with here. A read is a chain of asynchronous requests, read_gnome, then read_uri_list, then
// read_text, which pass one Reading along. Each format is requested whatever the earlier ones
// gave, and the last step calls done and frees the Reading.
enum TargetInfo : guint { kGnomeInfo = 1, kUriListInfo = 2, kTextInfo = 3 };

GtkClipboard* clipboard() {
  return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void provide(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  const auto* files = static_cast<const ClipboardFiles*>(data);
  std::string text;
  if (info == kGnomeInfo) {
    text = gnome_copied_files_text(*files);
  } else if (info == kUriListInfo) {
    text = uri_list_text(files->paths);
  } else {
    text = plain_paths_text(files->paths);
    // GTK converts the text to whichever text target was requested, so this branch must not go on
    // to the raw byte write below.
    gtk_selection_data_set_text(selection, text.c_str(), static_cast<gint>(text.size()));
    return;
  }
  // The answer carries the target the asker named, and 8 says the data is counted in single bytes.
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar*>(text.data()),
                         static_cast<gint>(text.size()));
}

// GTK calls this when other contents replace the offer, which ends the ownership that offer gave
// away.
void forget(GtkClipboard*, gpointer data) {
  delete static_cast<ClipboardFiles*>(data);
}

// A read of the clipboard's targets, one after the other.
struct Reading {
  ClipboardTexts texts;
  std::function<void(ClipboardTexts)> done;
};

// A negative length is GTK's sign that the owner could not supply the target, so it becomes
// nullopt; a length of 0 with a data pointer becomes an empty string instead.
std::optional<std::string> selection_text(GtkSelectionData* selection) {
  if (selection == nullptr || gtk_selection_data_get_length(selection) < 0) return std::nullopt;
  const guchar* bytes = gtk_selection_data_get_data(selection);
  if (bytes == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<std::size_t>(gtk_selection_data_get_length(selection)));
}

void read_text(GtkClipboard*, const gchar* text, gpointer data) {
  // Takes the Reading back from the chain, so this must stay the last step: no request may be
  // given the pointer afterwards.
  std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
  if (text != nullptr) reading->texts.plain = text;
  reading->done(std::move(reading->texts));
}

void read_uri_list(GtkClipboard* board, GtkSelectionData* selection, gpointer data) {
  static_cast<Reading*>(data)->texts.uri_list = selection_text(selection);
  gtk_clipboard_request_text(board, read_text, data);
}

void read_gnome(GtkClipboard* board, GtkSelectionData* selection, gpointer data) {
  static_cast<Reading*>(data)->texts.gnome_copied_files = selection_text(selection);
  gtk_clipboard_request_contents(board, gdk_atom_intern(std::string(kUriListTarget).c_str(), FALSE),
                                 read_uri_list, data);
}

}  // namespace

void GtkFileClipboard::offer(ClipboardFiles files) {
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(list, gdk_atom_intern(std::string(kGnomeCopiedFilesTarget).c_str(), FALSE), 0,
                      kGnomeInfo);
  gtk_target_list_add(list, gdk_atom_intern(std::string(kUriListTarget).c_str(), FALSE), 0,
                      kUriListInfo);
  gtk_target_list_add_text_targets(list, kTextInfo);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  auto* kept = new ClipboardFiles(std::move(files));
  if (!gtk_clipboard_set_with_data(clipboard(), targets, static_cast<guint>(count), provide, forget,
                                   kept)) {
    // When GTK refuses the offer it never calls forget, so the copy is freed here.
    delete kept;
  }
  gtk_target_table_free(targets, count);
  gtk_target_list_unref(list);
}

void GtkFileClipboard::read(std::function<void(ClipboardTexts)> done) {
  // The answers may come after read has returned, so whatever done captures must live until then.
  auto* reading = new Reading{{}, std::move(done)};
  gtk_clipboard_request_contents(
      clipboard(), gdk_atom_intern(std::string(kGnomeCopiedFilesTarget).c_str(), FALSE), read_gnome,
      reading);
}

}  // namespace tarnwick::gtk
