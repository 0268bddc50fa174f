// The desktop's clipboard holding files, through GTK: the one FileClipboard of the program.
#pragma once

#include "bridge/clipboard_files.hpp"

namespace tarnwick::gtk {

/// Offers files on the CLIPBOARD selection as "x-special/gnome-copied-files", "text/uri-list"
/// and plain text, and reads those targets back in that order; on the window's thread only.
class GtkFileClipboard : public FileClipboard {
 public:
  void offer(ClipboardFiles files) override;
  void read(std::function<void(ClipboardTexts)> done) override;
};

}  // namespace tarnwick::gtk
