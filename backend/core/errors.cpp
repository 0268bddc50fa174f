// Every text the backend renders for a failure, from the operation, path and error number the
// failure holds.
#include "core/errors.hpp"

#include "core/paths.hpp"
#include "util/os_error.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

// Builds the text in two steps: the error number becomes the system's text, then the operation
// picks the words put before it. Paths go through to_utf8_lossy because a Linux path may hold
// bytes that are not UTF-8. Operations such as list_directory and open_file leave the path out, so
// a caller that wants it shown must add it, as start_failure_line does.
std::string error_text(const OsError& error) {
  const std::string system_text = os_error_text(error.error_number);
  switch (error.operation) {
    case Operation::list_directory:
      return "Error reading directory " + system_text;
    case Operation::read_directory_entry:
      return "Error getting entry in dir: " + system_text;
    case Operation::open_file:
      return "Error opening file: " + system_text;
    case Operation::watch_directory:
      return "Error watching directory " + system_text;
    case Operation::walk:
      return "IO error for operation on " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::create_folder:
      return "Cannot create folder " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::rename:
      return "Cannot rename " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::trash:
      return "Cannot move " + to_utf8_lossy(error.path) + " to the trash: " + system_text;
    case Operation::restore:
      return "Cannot restore " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::remove:
      return "Cannot delete " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::copy:
      return "Cannot copy " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::move:
      return "Cannot move " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::file_system_space:
      return "Error reading file system space: " + system_text;
    case Operation::read_properties:
      return "Cannot read the properties of " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::set_permissions:
      return "Cannot change the permissions of " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::measure_folder:
      return "Cannot count the contents of " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::read_bookmarks:
      return "Cannot read the bookmarks file " + to_utf8_lossy(error.path) + ": " + system_text;
    case Operation::save_bookmarks:
      return "Cannot save the bookmarks file " + to_utf8_lossy(error.path) + ": " + system_text;
  }
  // Each case above returns, so this is reached only by an operation value that has no case.
  return system_text;
}

namespace {

// The launcher's first line of error output, trimmed and bounded, as valid UTF-8.
std::string first_error_line(std::string_view output) {
  // Without a newline, find gives npos and the whole output is taken. Output that starts with a
  // newline gives an empty line even when text follows.
  std::string_view line = output.substr(0, output.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  // Strictly greater, so line[kLauncherLineBytes], read below, is still inside the line.
  if (line.size() > kLauncherLineBytes) {
    // Cut before a character that would not fit whole (one is at most four bytes long).
    std::size_t cut = kLauncherLineBytes;
    // A byte of the form 10xxxxxx continues a character, so a cut before it would split that
    // character. If a three-byte character starts one byte before the limit, line[cut] is its
    // second byte: one step back reaches its first byte and the character is dropped whole. Three
    // steps suffice for valid UTF-8, and they bound the loop on other bytes.
    for (int step = 0; step < 3 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80; ++step) {
      --cut;
    }
    line = line.substr(0, cut);
  }
  return to_utf8_lossy(line);
}

}  // namespace

// Prefers the launcher's own first line. When that is empty after trimming, the way it ended is
// told instead: a signal end with number 9 gives "Error opening file: the launcher was killed by
// signal 9".
std::string error_text(const LauncherFailure& failure) {
  std::string line = first_error_line(failure.error_output);
  if (line.empty()) {
    line = failure.end == LauncherFailure::End::signal ? "the launcher was killed by signal "
                                                       : "the launcher exited with status ";
    line += std::to_string(failure.number);
  }
  return "Error opening file: " + line;
}

std::string error_text(const DanglingLink& link) {
  return to_utf8_lossy(get_file_name(link.path)) + " is a link to " + to_utf8_lossy(link.target) +
         ", which does not exist";
}

// Overload resolution picks the text for the alternative held. Each alternative needs an
// error_text overload of its own: one without it could convert back to the variant and call this
// function again without end.
std::string error_text(const OpenFileError& error) {
  return std::visit([](const auto& failure) { return error_text(failure); }, error);
}

std::string root_listing_error_text(const OsError& error) {
  return "Error reading root file system: " + error_text(error);
}

// For an operation whose text already names the path, such as walk, the path appears twice; for
// list_directory it appears only here.
std::string start_failure_line(const OsError& error) {
  return "Cannot show " + to_utf8_lossy(error.path) + ": " + error_text(error);
}

std::string walk_error_line(const OsError& error) {
  return "Error getting entry: " + error_text(error);
}

std::string superseded_listing_text() {
  return "Listing superseded by a newer one";
}

// Gives the same text as walk_error_line for the same error, so the text alone does not tell which
// of the two made it.
std::string search_start_error_text(const OsError& error) {
  return "Error getting entry: " + error_text(error);
}

// The detail goes in unchanged at the end, where the phrases of the detail functions below fit.
// With command "open", key "path" and wrong_type_detail("null", "a string"), the result is
// "invalid args `path` for command `open`: invalid type: null, expected a string".
std::string argument_error_text(std::string_view command, std::string_view key,
                                std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(detail);
}

std::string missing_argument_detail(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string wrong_type_detail(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value_detail(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string no_terminal_text() {
  return "No terminal program is installed: x-terminal-emulator was not found";
}

// Both names are inserted as given, without to_utf8_lossy, so the result is valid UTF-8 only if
// they are.
std::string not_an_application_text(std::string_view application, std::string_view mime) {
  return std::string(application) + " is not an application for " + std::string(mime);
}

std::string unknown_command_text(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

std::string emit_error_text(std::string_view emitter_text) {
  return "Error getting data: " + std::string(emitter_text);
}

std::string name_problem_text(NameProblem problem) {
  switch (problem) {
    case NameProblem::empty:
      return "A name cannot be empty";
    case NameProblem::dot:
      return "A name cannot be \".\" or \"..\"";
    case NameProblem::slash:
      return "A name cannot contain \"/\"";
    case NameProblem::nul:
      return "A name cannot contain a NUL byte";
    case NameProblem::too_long:
      return "The name is longer than the file system allows";
  }
  return "Invalid name";
}

// The name_problem field is read only for bad_name, so it has to be set with that kind; cancelled
// and bad_label do not show the path.
std::string error_text(const FileRefusal& refusal) {
  const std::string path = to_utf8_lossy(refusal.path);
  switch (refusal.kind) {
    case Refusal::bad_name:
      return name_problem_text(refusal.name_problem);
    case Refusal::no_trash:
      return path + " has no trash on its volume";
    case Refusal::into_itself:
      return "Cannot copy or move " + path + " into itself";
    case Refusal::special_file:
      return "Skipped " + path + ": special files are not copied";
    case Refusal::cancelled:
      return "Cancelled";
    case Refusal::not_in_trash:
      return path + " is not in a trash";
    case Refusal::undo_gone:
      return "Cannot undo: " + path + " is gone";
    case Refusal::undo_taken:
      return "Cannot undo: " + path + " is taken";
    case Refusal::no_bookmark:
      return path + " is not bookmarked";
    case Refusal::bad_label:
      return "A bookmark's name cannot contain a line break";
  }
  return path;
}

// The same rule holds as for OpenFileError: an exact overload for each alternative keeps this call
// from coming back to itself.
std::string error_text(const FileOpError& error) {
  return std::visit([](const auto& failure) { return error_text(failure); }, error);
}

// The two limits are written from their constants, so the texts follow a change of either; item is
// not used for them.
std::string error_text(const ItemsRefusal& refusal) {
  switch (refusal.problem) {
    case ItemsProblem::too_many_items:
      return "A request may name at most " + std::to_string(kMaxRequestedItems) + " items";
    case ItemsProblem::too_many_windows:
      return "A request may open at most " + std::to_string(kMaxRequestedWindows) + " windows";
    case ItemsProblem::not_local_address:
      return "Only file:// addresses of this computer can be shown, not " + refusal.item;
    case ItemsProblem::not_utf8:
      return refusal.item + " does not name a UTF-8 path";
  }
  return refusal.item;
}

}  // namespace tarnwick
