#include "util/standard_output.hpp"

#include <cstdio>
#include <string>

namespace tarnwick {

namespace {

// One fwrite call holds the stream's lock for its whole length, so a block of lines written
// at once is never split by another thread's block.
void write_block(std::FILE* stream, std::string_view block) {
  std::fwrite(block.data(), 1, block.size(), stream);
  std::fflush(stream);
}

}  // namespace

void write_output_line(std::string_view line) {
  std::string block(line);
  block += '\n';
  write_block(stdout, block);
}

void write_error_line(std::string_view line) {
  std::string block(line);
  block += '\n';
  write_block(stderr, block);
}

void write_output_lines(std::string_view lines) {
  write_block(stdout, lines);
}

}  // namespace tarnwick
