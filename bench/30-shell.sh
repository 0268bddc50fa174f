# The window shell: process start to the first open_root answer in the page, and the bridge's
# round trip of a 100,000-entry listing beside the backend's own listing time. Needs a display;
# runs under Xvfb when there is none.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
here="$(cd "$(dirname "$0")" && pwd)"
directory="$(flat_directory)"
run() {
  if [ -n "${DISPLAY:-}" ]; then
    /usr/bin/python3 "$here/shell_bench.py" "$@"
  else
    xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 "$here/shell_bench.py" "$@"
  fi
}
run startup 7
run bridge "$directory" 7
