#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

/// Writes one whole line (a newline is added) to standard output and flushes it, so lines from
/// several threads never mix.
void write_output_line(std::string_view line);

/// Writes one whole line (a newline is added) to standard error.
void write_error_line(std::string_view line);

/// Writes a block of whole lines, each already ending in a newline, to standard output at once.
void write_output_lines(std::string_view lines);

/// Appends `text` and a newline to `lines`, with every control character of `text` (U+0000 to
/// U+001F and U+007F) written as an escape ("\n", "\r", "\t", else "\x" and two lower-case
/// hex digits) and every backslash as "\\": one text is always one line, and reads back
/// unambiguously. A text with neither is appended unchanged.
void append_escaped_line(std::string& lines, std::string_view text);

/// Ends the process with `status` once what standard output and standard error hold is
/// written, holding both streams' locks so that no other thread's block of lines is cut short.
[[noreturn]] void flush_and_exit(int status);

}  // namespace tarnwick
