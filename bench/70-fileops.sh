# The core's copy job against `cp` (one 1 GiB file) and `cp -r` (10,000 small files), and its
# trash against `gio trash` of 10,000 files, in a work folder removed afterwards.
set -euo pipefail
source "$(dirname "$0")/fixtures.sh"
mkdir -p "$bench_dir"
"$TARNWICK_BUILD/bench/bench_fileops" "$bench_dir/fileops" 3
