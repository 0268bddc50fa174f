# The window shell: start-up of the release program against a bare WebKitGTK window, timed
# alternately in one run, and the bridge's round trip of a 100,000-entry listing beside the
# backend's own listing time. Needs a display; runs under Xvfb when there is none.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
here="$(cd "$(dirname "$0")" && pwd)"
directory="$(flat_directory)"
run() {
  if [ -n "${DISPLAY:-}" ]; then
    /usr/bin/python3 "$@"
  else
    xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 "$@"
  fi
}
run "$here/startup_bench.py" 11
run "$here/shell_bench.py" "$directory" 7
