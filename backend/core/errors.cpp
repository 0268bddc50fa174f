#include "core/errors.hpp"

#include "util/os_error.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

std::string error_text(const OsError& error) {
  const std::string system_text = os_error_text(error.error_number);
  switch (error.operation) {
    case Operation::list_directory:
      return "Error reading directory " + system_text;
    case Operation::read_directory_entry:
      return "Error getting entry in dir: " + system_text;
    case Operation::read_link:
      return "Unable to read symlink: " + system_text;
    case Operation::read_metadata:
      return "Error getting metadata: " + system_text;
    case Operation::open_file:
      return "Error opening file: " + system_text;
    case Operation::watch_directory:
      return "Error watching directory " + system_text;
    case Operation::walk:
      return "IO error for operation on " + to_utf8_lossy(error.path) + ": " + system_text;
  }
  return system_text;
}

std::string root_listing_error_text(const OsError& error) {
  return "Error reading root file system: " + error_text(error);
}

std::string walk_error_line(const OsError& error) {
  return "Error getting entry: " + error_text(error);
}

std::string emit_error_text(std::string_view emitter_text) {
  return "Error getting data: " + std::string(emitter_text);
}

}  // namespace tarnwick
