// The small tree of awkward names that the message fuzzer's commands list and search, and the check
// that a search stays inside it.
#pragma once

#include <string>

namespace tarnwick::fuzzing {

/// Builds a small tree of awkward names in a fresh temporary folder, makes it the working
/// directory and points PATH at an empty folder, so that the commands of fuzzed messages list
/// and search only this tree (through relative paths) and no launcher can start. The folder is
/// removed when the process exits normally. Aborts when the tree cannot be made.
///
/// Takes libFuzzer's arguments, which it reads only after its initialisation: their paths are
/// made absolute first, and crash files go to the starting directory unless a prefix is given.
void enter_fuzz_tree(int* argc, char*** argv);

/// Whether a search that starts at `path` is known to stay inside the tree: the path has no NUL,
/// is shorter than PATH_MAX and resolves inside the tree, or does not resolve at all (the walk
/// then fails at its start). The walk follows no link below its start.
bool search_stays_in_tree(const std::string& path);

}  // namespace tarnwick::fuzzing
