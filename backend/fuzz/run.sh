#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from a fresh copy of its committed seed corpus, so
# that no run writes into the repository. Crash inputs land in BUILD_DIR/fuzz-artifacts/.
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
for target in "${targets[@]}"; do
  corpus="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-corpus-XXXXXX")"
  log="$(mktemp "${TMPDIR:-/tmp}/tarnwick-fuzz-log-XXXXXX")"
  cp "$here/corpus/$target/"* "$corpus/"
  echo "== $target for ${seconds}s"
  status=0
  # -timeout flags an input that runs for 3 s as a hang, so that work growing faster than the
  # input (a quadratic parse of a repeated member) shows on the large seeds; leaks are checked
  # after every input that allocated more than it freed.
  "$build/$target" "$corpus" -max_total_time="$seconds" -timeout=3 -rss_limit_mb=2048 \
    -detect_leaks=1 -dict="$here/$target.dict" -artifact_prefix="$artifacts/$target-" \
    -print_final_stats=1 >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    tail -n 80 "$log"
    echo "$target failed (status $status); the input is in $artifacts/"
    rm -rf "$corpus" "$log"
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  echo "   corpus grew from $(ls "$here/corpus/$target" | wc -l) to $(ls "$corpus" | wc -l) inputs"
  rm -rf "$corpus" "$log"
done
