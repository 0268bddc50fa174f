// The failures the backend reports (operations refused by the system, launcher failures, refused
// file operations) and the functions that render their texts.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/file_address.hpp"
#include "core/names.hpp"

namespace tarnwick {

/// What a command was doing when the system refused it; each has its own text.
enum class Operation {
  list_directory,        // opening a directory to list it
  read_directory_entry,  // reading the next entry of a directory being listed
  open_file,             // starting the launcher or waiting for it
  watch_directory,       // starting to watch the shown folder
  walk,                  // examining, opening or reading anything during a search's walk
  create_folder,         // making a new folder
  rename,                // giving an entry another name in its folder
  trash,                 // moving an entry to the trash
  restore,               // moving an entry back from the trash to where it was
  remove,                // deleting an entry for good
  copy,                  // copying an entry, its content or its attributes
  move,                  // moving an entry to another folder
  file_system_space,     // asking how much room the file system holding a folder has
  read_properties,       // reading an entry's own status for its Properties
  set_permissions,       // changing an entry's permission bits
  measure_folder,        // counting what a folder holds
  read_bookmarks,        // reading the bookmarks file
  save_bookmarks,        // saving the bookmarks file
};

/// A refusal of the system: the operation, the path it concerned and the error number.
struct OsError {
  Operation operation;
  std::string path;
  int error_number;
};

/// A launcher that ran but did not succeed: how it ended, and the start of its error output.
struct LauncherFailure {
  enum class End { exit_status, signal };
  End end;
  int number;                // the exit status, or the number of the signal that ended it
  std::string error_output;  // the first bytes it wrote to its standard error, if any
};

/// A link whose target does not exist: the link's path and the target it names.
struct DanglingLink {
  std::string path;
  std::string target;
};

/// Why open_file failed: the system refused to start or wait for the launcher, the launcher
/// failed, or the path is a link to nothing.
using OpenFileError = std::variant<OsError, LauncherFailure, DanglingLink>;

/// The text the page or standard error shows for `error`, where TEXT is the system's
/// description and " (os error N)":
///   list_directory        "Error reading directory TEXT"
///   read_directory_entry  "Error getting entry in dir: TEXT"
///   open_file             "Error opening file: TEXT"
///   watch_directory       "Error watching directory TEXT"
///   walk                  "IO error for operation on PATH: TEXT" (invalid UTF-8 in PATH
///                         replaced by U+FFFD)
///   create_folder         "Cannot create folder PATH: TEXT"
///   rename                "Cannot rename PATH: TEXT"
///   trash                 "Cannot move PATH to the trash: TEXT"
///   restore               "Cannot restore PATH: TEXT"
///   remove                "Cannot delete PATH: TEXT"
///   copy                  "Cannot copy PATH: TEXT"
///   move                  "Cannot move PATH: TEXT"
///   file_system_space     "Error reading file system space: TEXT"
///   read_properties       "Cannot read the properties of PATH: TEXT"
///   set_permissions       "Cannot change the permissions of PATH: TEXT"
///   measure_folder        "Cannot count the contents of PATH: TEXT"
///   read_bookmarks        "Cannot read the bookmarks file PATH: TEXT"
///   save_bookmarks        "Cannot save the bookmarks file PATH: TEXT"
/// (the file operations' PATH also with invalid UTF-8 replaced by U+FFFD).
std::string error_text(const OsError& error);

/// The answer of open_file when its launcher failed: "Error opening file: " and the first line
/// of the launcher's error output (without its line end and trailing blanks, at most
/// kLauncherLineBytes bytes, invalid UTF-8 replaced by U+FFFD); when that line is empty,
/// "the launcher exited with status N" or "the launcher was killed by signal N" instead.
std::string error_text(const LauncherFailure& failure);

/// The answer of open_file for a link to nothing: "NAME is a link to TARGET, which does not
/// exist", NAME the link's last name (both with invalid UTF-8 replaced by U+FFFD).
std::string error_text(const DanglingLink& link);

/// The text of any kind of open_file failure.
std::string error_text(const OpenFileError& error);

/// The most bytes of a launcher's first error line that an answer shows.
inline constexpr std::size_t kLauncherLineBytes = 500;

/// The answer of open_root when its listing fails: "Error reading root file system: " and the
/// listing's own text.
std::string root_listing_error_text(const OsError& error);

/// The standard-error line for a start folder that cannot be shown: "Cannot show PATH: " and
/// the listing's own text (standard error escapes the line as it writes it).
std::string start_failure_line(const OsError& error);

/// The standard-error line for a walk error: "Error getting entry: " and its text.
std::string walk_error_line(const OsError& error);

/// The refusal of a listing that a newer listing of the same page replaced; the page drops it.
std::string superseded_listing_text();

/// The failure answer of a search whose start cannot be examined or read: "Error getting
/// entry: " and the walk error's text, as on standard error.
std::string search_start_error_text(const OsError& error);
/// The refusal of a command's argument: "invalid args `KEY` for command `NAME`: DETAIL".
std::string argument_error_text(std::string_view command, std::string_view key,
                                std::string_view detail);

/// The detail of a missing argument: "command NAME missing required key KEY".
std::string missing_argument_detail(std::string_view command, std::string_view key);

/// The detail of an argument of the wrong type: "invalid type: FOUND, expected EXPECTED", FOUND
/// describing the value given ("integer `5`", "map") and EXPECTED what was wanted ("a string",
/// "a sequence").
std::string wrong_type_detail(std::string_view found, std::string_view expected);

/// The detail of an argument of the right type whose value cannot be used: "invalid value:
/// FOUND, expected EXPECTED", as for wrong_type_detail.
std::string invalid_value_detail(std::string_view found, std::string_view expected);

/// The refusal of "open_terminal" where no terminal program is found on PATH: "No terminal
/// program is installed: x-terminal-emulator was not found".
std::string no_terminal_text();

/// The refusal of an application that is not one of those registered for a file's type:
/// "APPLICATION is not an application for TYPE".
std::string not_an_application_text(std::string_view application, std::string_view mime);

/// The refusal of a call whose command name no command has: "command NAME not found".
std::string unknown_command_text(std::string_view name);

/// The answer of a search whose event could not be sent: "Error getting data: " and the
/// emitter's text.
std::string emit_error_text(std::string_view emitter_text);

/// Why a file operation passed over an entry without the system refusing it.
enum class Refusal {
  bad_name,      // the new name breaks a name rule (the NameProblem says which)
  no_trash,      // the entry's volume has no trash that can be used
  into_itself,   // a folder copied or moved into itself or below itself
  special_file,  // a FIFO, socket or device, which is never copied
  cancelled,     // the job was cancelled before this entry was done
  not_in_trash,  // restoring something that is not an item of a trash
  undo_gone,     // undoing needs an entry that is no longer there
  undo_taken,    // undoing would put an entry where another one now is
  no_bookmark,   // renaming or removing a bookmark of a folder that has none
  bad_label,     // a bookmark's name holding a line break
};

/// A file operation's refusal: its kind, the path concerned and, for bad_name, the problem.
struct FileRefusal {
  Refusal kind;
  std::string path;
  NameProblem name_problem = NameProblem::empty;
};

/// The text for `refusal`, PATH with invalid UTF-8 replaced by U+FFFD:
///   bad_name      the name problem's text (name_problem_text)
///   no_trash      "PATH has no trash on its volume"
///   into_itself   "Cannot copy or move PATH into itself"
///   special_file  "Skipped PATH: special files are not copied"
///   cancelled     "Cancelled"
///   not_in_trash  "PATH is not in a trash"
///   undo_gone     "Cannot undo: PATH is gone"
///   undo_taken    "Cannot undo: PATH is taken"
///   no_bookmark   "PATH is not bookmarked"
///   bad_label     "A bookmark's name cannot contain a line break"
std::string error_text(const FileRefusal& refusal);

/// The text for a name that breaks a rule: "A name cannot be empty", "A name cannot be \".\" or
/// \"..\"", "A name cannot contain \"/\"", "A name cannot contain a NUL byte", "The name is
/// longer than the file system allows".
std::string name_problem_text(NameProblem problem);

/// Either kind of file operation failure.
using FileOpError = std::variant<OsError, FileRefusal>;

/// The text of either kind of file operation failure.
std::string error_text(const FileOpError& error);

/// The text for a request another program made that was refused as a whole, ITEM as it came:
///   too_many_items     "A request may name at most 1024 items"
///   too_many_windows   "A request may open at most 16 windows"
///   not_local_address  "Only file:// addresses of this computer can be shown, not ITEM"
///   not_utf8           "ITEM does not name a UTF-8 path"
std::string error_text(const ItemsRefusal& refusal);

}  // namespace tarnwick
