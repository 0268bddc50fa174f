# Peak resident memory and threads of the real program while its page asks for the listing of a
# huge folder again and again, as a held refresh key does: 50 listings of a 1,000,000-entry
# folder (TARNWICK_REFRESH_ENTRIES to change it) sent at once. Needs a display; runs under Xvfb
# when there is none.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
here="$(cd "$(dirname "$0")" && pwd)"
entries="${TARNWICK_REFRESH_ENTRIES:-1000000}"
folder="$bench_dir/flat-$entries"
if [ ! -f "$folder/.complete" ]; then
  rm -rf "$folder" && mkdir -p "$folder"
  (cd "$folder" && seq -f 'document-%07g.txt' 1 "$entries" | xargs touch && touch .complete)
fi
if [ -n "${DISPLAY:-}" ]; then
  /usr/bin/python3 "$here/refresh_bench.py" "$folder"
else
  xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 "$here/refresh_bench.py" "$folder"
fi
