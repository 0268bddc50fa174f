# Closing the window while a search walks the whole file system, against closing it idle,
# alternating in one run. Needs a display; runs under Xvfb when there is none.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -n "${DISPLAY:-}" ]; then
  /usr/bin/python3 "$here/closing_bench.py" 5
else
  xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 "$here/closing_bench.py" 5
fi
