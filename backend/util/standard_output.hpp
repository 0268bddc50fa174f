// The program's standard output and standard error: whole lines from any thread, written by a
// thread of their own so that no caller ever waits for a reader, and the process's end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

/// How many bytes of lines a standard stream holds for a reader that is behind; lines beyond
/// that are dropped and counted.
inline constexpr std::size_t kStandardStreamCapacity = 4 * 1024 * 1024;

/// How long the process's end waits for its standard streams' readers.
inline constexpr std::chrono::milliseconds kExitPatience{500};

/// Opens "/dev/null" on each of descriptors 0, 1 and 2 that is closed, so that nothing the
/// program opens later (the display's connection, a pipe) takes the place of a standard stream.
/// Call first thing in `main`.
void open_missing_standard_streams();

/// Writes `text` as one line (see append_escaped_line) to standard output.
void write_output_line(std::string_view text);

/// Writes `text` as one line (see append_escaped_line) to standard error: a path or name in it
/// can never pass for another line.
void write_error_line(std::string_view text);

/// Writes a block of whole lines, each already ending in a newline, to standard output at once.
void write_output_lines(std::string_view lines);

/// Appends `text` and a newline to `lines`, with every control character of `text` (U+0000 to
/// U+001F and U+007F) written as an escape ("\n", "\r", "\t", else "\x" and two lower-case
/// hex digits) and every backslash as "\\": one text is always one line, and reads back
/// unambiguously. A text with neither is appended unchanged.
void append_escaped_line(std::string& lines, std::string_view text);

/// Waits until every line handed to standard output and standard error so far is written, or
/// until `deadline`; true when all were.
bool wait_for_standard_streams(std::chrono::steady_clock::time_point deadline);

/// Ends the process with `status` once the lines handed to standard output and standard error
/// are written, waiting at most kExitPatience for them; after that, the block of lines being
/// written is finished while its reader takes some of it within every kExitPatience, and the
/// rest is dropped. Lines written meanwhile by other threads are dropped; no block of lines is
/// cut short unless its reader was stuck.
[[noreturn]] void flush_and_exit(int status);

}  // namespace tarnwick
