# The recursive search over a generated tree of about 500,000 entries, beside `find` and
# `fdfind -u -j1`, with the events an empty query sends.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
tree="$bench_dir/search-tree-500k"
if [ ! -f "$tree.complete" ]; then
  rm -rf "$tree" && mkdir -p "$tree"
  "$TARNWICK_BUILD/bench/bench_search" generate "$tree"
  touch "$tree.complete"
fi
echo "tree: $(find "$tree" | wc -l) entries"
"$TARNWICK_BUILD/bench/bench_search" "$tree" 5
