// Reads the program's arguments into the windows to open; nothing here touches the disk.
#include "app/command_line.hpp"

#include "core/file_address.hpp"
#include "core/trash_place.hpp"
#include "util/standard_output.hpp"

namespace tarnwick {

namespace {

// An argument as it can be shown on one line.
std::string shown(std::string_view argument) {
  // append_escaped_line leaves the text ending in one character too many for use inside a message,
  // so pop_back drops it before the caller appends more words.
  std::string line;
  append_escaped_line(line, argument);
  line.pop_back();
  return line;
}

}  // namespace

// Makes one pass in argument order. Refused folders only add a message and the pass goes on, while
// help, version and an unknown option return at once with whatever was gathered so far, so the
// first of them wins: "--help --bogus" is help, "--bogus --help" a usage error.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                               std::string_view working_folder,
                               bool (*is_switch)(std::string_view)) {
  CommandLine line;
  bool options = true;
  for (const std::string_view argument : arguments) {
    // Asked before the option tests below, otherwise an accepted switch would be reported as an
    // unknown option. After "--" the same text is a path.
    if (options && is_switch != nullptr && is_switch(argument)) continue;
    if (options && argument == "--") {
      options = false;
      continue;
    }
    if (options && (argument == "--help" || argument == "-h")) {
      line.action = CommandLine::Action::help;
      return line;
    }
    if (options && argument == "--version") {
      line.action = CommandLine::Action::version;
      return line;
    }
    if (options && argument == kServiceOption) {
      line.service = true;
      continue;
    }
    // Has to follow the tests of the known options. A lone "-" is too short to match and is read
    // as a relative path.
    if (options && argument.size() > 1 && argument.front() == '-') {
      line.action = CommandLine::Action::usage_error;
      line.messages.push_back("tarnwick: unknown option " + shown(argument) +
                              " (try tarnwick --help)");
      return line;
    }
    // Must come before argument.front() is read further down, which needs at least one character.
    if (argument.empty()) {
      line.messages.push_back("tarnwick: an empty argument names no folder");
      continue;
    }
    // Tested ahead of the general address branch, which accepts only what local_path_of can turn
    // into a path.
    if (argument == kTrashAddress) {
      line.start_paths.emplace_back(kTrashAddress);
      continue;
    }
    if (looks_like_address(argument)) {
      if (auto path = local_path_of(argument)) {
        line.start_paths.push_back(std::move(*path));
      } else {
        line.messages.push_back("tarnwick: cannot open " + shown(argument) +
                                ": only file:// addresses of this computer can be opened");
      }
      continue;
    }
    if (argument.front() == '/') {
      line.start_paths.emplace_back(argument);
    } else if (working_folder.empty()) {
      line.messages.push_back("tarnwick: cannot open " + shown(argument) +
                              ": the working folder is unknown");
    } else {
      // "docs" below "/home/a" becomes "/home/a/docs", and below "/" it becomes "/docs". The parts
      // are only joined: "." and ".." stay in the path.
      std::string path(working_folder);
      if (!path.ends_with('/')) path += '/';
      line.start_paths.push_back(path + std::string(argument));
    }
  }
  return line;
}

std::string usage_text() {
  return "Usage: tarnwick [FOLDER | FILE | file://ADDRESS | trash:///]...\n"
         "Opens a window on each folder given, or on the home folder when none is given.\n"
         "A file opens the folder holding it, with the file focused; trash:/// opens the Trash.\n"
         "\n"
         "When tarnwick already runs, its windows open in the running program.\n"
         "\n"
         "  --help                  print this help and exit\n"
         "  --version               print the version and exit\n"
         "  --gapplication-service  start without a window, to show what the desktop asks for";
}

}  // namespace tarnwick
