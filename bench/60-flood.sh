# The window under a flood of matches: the empty query over a generated tree of about 1,000,000
# entries typed into the real window, beside the backend's own walk of the same tree; then
# twenty searches of 100,000 matches in a row. Needs a display; runs under Xvfb when there is
# none.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
here="$(cd "$(dirname "$0")" && pwd)"
tree="$bench_dir/search-tree-1m"
if [ ! -f "$tree.complete" ]; then
  rm -rf "$tree" && mkdir -p "$tree"
  "$TARNWICK_BUILD/bench/bench_search" generate "$tree" 244
  touch "$tree.complete"
fi
directory="$(flat_directory)"
# "walk 618.7 ms, 1004105 matches, final list 186558391 bytes of JSON"
read -r _ walk_ms _ matches _ _ _ final_bytes _ < <("$TARNWICK_BUILD/bench/bench_search" walk "$tree" 5)
echo "backend's own empty-query search of $tree: $walk_ms ms, $matches matches"
if [ -n "${DISPLAY:-}" ]; then
  /usr/bin/python3 "$here/flood_bench.py" "$tree" "$walk_ms" "$matches" "$final_bytes" "$directory"
else
  xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 "$here/flood_bench.py" "$tree" \
    "$walk_ms" "$matches" "$final_bytes" "$directory"
fi
