// Reads the program's arguments into the windows to open; nothing here touches the disk.
#include "app/command_line.hpp"

#include <optional>

#include "util/percent.hpp"
#include "util/standard_output.hpp"

namespace tarnwick {

namespace {

// An argument as it can be shown on one line.
std::string shown(std::string_view argument) {
  std::string line;
  append_escaped_line(line, argument);
  line.pop_back();
  return line;
}

// True when `argument` begins with a URI scheme followed by "://", or is a "file:" address.
bool looks_like_address(std::string_view argument) {
  if (argument.starts_with("file:")) return true;
  const auto colon = argument.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_letter(argument[0])) return false;
  for (const char c : argument.substr(0, colon)) {
    if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// The local path of a "file:" address, or nothing for any other address.
std::optional<std::string> local_path_of(std::string_view address) {
  if (!address.starts_with("file:")) return std::nullopt;
  std::string_view rest = address.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  // Neither a query nor a fragment names part of a file.
  rest = rest.substr(0, rest.find_first_of("?#"));
  return percent_decoded(rest);
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                               std::string_view working_folder,
                               bool (*is_switch)(std::string_view)) {
  CommandLine line;
  bool options = true;
  for (const std::string_view argument : arguments) {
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
    if (options && argument.size() > 1 && argument.front() == '-') {
      line.action = CommandLine::Action::usage_error;
      line.messages.push_back("tarnwick: unknown option " + shown(argument) +
                              " (try tarnwick --help)");
      return line;
    }
    if (argument.empty()) {
      line.messages.push_back("tarnwick: an empty argument names no folder");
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
      std::string path(working_folder);
      if (!path.ends_with('/')) path += '/';
      line.start_paths.push_back(path + std::string(argument));
    }
  }
  return line;
}

std::string usage_text() {
  return "Usage: tarnwick [FOLDER | FILE | file://ADDRESS]...\n"
         "Opens a window on each folder given, or on the home folder when none is given.\n"
         "A file opens the folder holding it, with the file focused.\n"
         "\n"
         "  --help     print this help and exit\n"
         "  --version  print the version and exit";
}

}  // namespace tarnwick
