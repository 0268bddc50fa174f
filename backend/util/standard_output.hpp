#pragma once

#include <string_view>

namespace tarnwick {

/// Writes one whole line (a newline is added) to standard output and flushes it, so lines from
/// several threads never mix.
void write_output_line(std::string_view line);

/// Writes one whole line (a newline is added) to standard error.
void write_error_line(std::string_view line);

/// Writes a block of whole lines, each already ending in a newline, to standard output at once.
void write_output_lines(std::string_view lines);

}  // namespace tarnwick
