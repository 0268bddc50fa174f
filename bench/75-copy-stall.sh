# The page during large copies in the real window: the longest stall of its main thread while a
# 1 GiB file and then a folder of 10,000 small files are pasted, beside the longest stall of the
# same page left idle for as long. Needs a display; runs under Xvfb when there is none.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
here="$(cd "$(dirname "$0")" && pwd)"
sources="$bench_dir/copy-stall"
if [ ! -f "$sources/.complete" ]; then
  rm -rf "$sources" && mkdir -p "$sources/small"
  dd if=/dev/zero of="$sources/large.bin" bs=1M count=1024 status=none
  (cd "$sources/small" && seq -f 'note-%05g.txt' 1 10000 | xargs -n 1000 sh -c \
    'for name; do printf "%s\n" "$name" > "$name"; done' sh)
  touch "$sources/.complete"
fi
if [ -n "${DISPLAY:-}" ]; then
  /usr/bin/python3 "$here/copy_stall_bench.py" "$sources"
else
  xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 "$here/copy_stall_bench.py" "$sources"
fi
