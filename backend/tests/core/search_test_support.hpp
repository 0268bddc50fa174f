// Helpers for the search and walk tests: the order a correct walk keeps, the count of open
// directories, and the tree the search tests share.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::testing {

/// Every path below `start` in plain recursive pre-order, each directory in the order the
/// system reads it, nothing pruned and no link followed but a start that links to a directory.
/// The order a correct walk must keep, whatever it leaves out.
std::vector<std::string> read_order_paths(const std::string& start);

/// Keeps the paths of `ordered` that are in `wanted`, in their order.
std::vector<std::string> keep_only(const std::vector<std::string>& ordered,
                                   const std::vector<std::string>& wanted);

/// The number of directory descriptors the process holds right now.
std::size_t count_open_directories();

/// Builds the tree the search tests share under `root`:
///   docs/ (notes.txt, deep/a.txt), readme.md, .hidden, empty/, .config/settings.json,
///   project/ (node_modules/pkg/index.js, src/app.js, src/node_modules/dep.js,
///             Node_modules/kept.js, lib/node_modules as a file),
///   cloud/ (OneDrive-Varnholtem/sync.txt, OneDrive-Elsewhere/doc.txt),
///   links/ (to_dir -> ../docs, to_file -> ../readme.md, broken -> missing,
///           .hidden_link -> ../docs, node_modules -> ../docs),
///   special/pipe (a named pipe), nest/d01/f ... nest/d01/.../d12/f (12 levels).
void make_search_tree(const std::string& root);

/// Every path of nest/ under `root` as make_search_tree builds it.
std::vector<std::string> nest_paths(const std::string& root);

/// The number of nesting levels below nest/.
inline constexpr int kNestLevels = 12;

}  // namespace tarnwick::testing
