# The page in the window: draw times of a 100,000-entry listing and of search events replacing
# such a list, and the script's size served and stored. Needs a display; runs under Xvfb when
# there is none.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
here="$(cd "$(dirname "$0")" && pwd)"
directory="$(flat_directory)"
if [ -n "${DISPLAY:-}" ]; then
  /usr/bin/python3 "$here/page_bench.py" "$directory" 3
else
  xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 "$here/page_bench.py" "$directory" 3
fi
