// Whether standard output goes to the session's journal, as systemd tells its services.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace tarnwick {

/// True when `journal_stream`, the value of JOURNAL_STREAM ("DEVICE:INODE" in decimal), names
/// the file whose device and inode numbers are `device` and `inode`.
bool is_journal_stream(std::string_view journal_stream, dev_t device, ino_t inode);

/// True when standard output is connected to the journal: JOURNAL_STREAM names the very file
/// descriptor 1 writes to. Read once, when first asked.
bool standard_output_is_journal();

}  // namespace tarnwick
