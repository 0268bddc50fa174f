# The core's listing of a 100,000-entry directory against `ls -f`.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
"$TARNWICK_BUILD/bench/bench_listing" "$(flat_directory)" 9
