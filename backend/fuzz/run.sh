#!/usr/bin/env bash
# Runs the fuzz targets at once, each for a bounded time from a fresh copy of its committed
# seed corpus, so that no run writes into the repository. Crash inputs land in
# BUILD_DIR/fuzz-artifacts/.
#
#   backend/fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET [TARGET...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(fuzz_message fuzz_asset); fi

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The targets run side by side, each on a core of its own (the time is wall-clock time, so a
# target on a shared core runs fewer inputs, never longer).
# -timeout flags an input that runs for 3 s as a hang, so that work growing faster than the
# input (a quadratic parse of a repeated member) shows on the large seeds; leaks are checked
# after every input that allocated more than it freed.
declare -A pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  cp "$here/corpus/$target/"* "$work/$target/"
  echo "== $target for ${seconds}s"
  "$build/$target" "$work/$target" -max_total_time="$seconds" -timeout=3 -rss_limit_mb=2048 \
    -detect_leaks=1 -dict="$here/$target.dict" -artifact_prefix="$artifacts/$target-" \
    -print_final_stats=1 >"$work/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  if ((status != 0)); then
    tail -n 80 "$work/$target.log"
    echo "$target failed (status $status); the input is in $artifacts/"
    failed=1
    continue
  fi
  echo "== $target:"
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" || true
  echo "   corpus grew from $(ls "$here/corpus/$target" | wc -l) to $(ls "$work/$target" | wc -l) inputs"
done
exit "$failed"
