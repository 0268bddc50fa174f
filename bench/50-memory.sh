# Peak resident memory of the real program while it searches the 500,000-entry search tree
# (the tree of 20-search.sh, made here too if that has not run). Needs a display; runs under
# Xvfb when there is none.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
here="$(cd "$(dirname "$0")" && pwd)"
tree="$bench_dir/search-tree-500k"
if [ ! -f "$tree.complete" ]; then
  rm -rf "$tree" && mkdir -p "$tree"
  "$TARNWICK_BUILD/bench/bench_search" generate "$tree"
  touch "$tree.complete"
fi
if [ -n "${DISPLAY:-}" ]; then
  /usr/bin/python3 "$here/memory_bench.py" "$tree"
else
  xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 "$here/memory_bench.py" "$tree"
fi
