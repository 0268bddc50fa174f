#!/usr/bin/env bash
# Runs GoogleTest programs split into shards, JOBS shards at a time, so that a slow sanitized
# run keeps every core busy. Each shard's output is kept apart and printed whole when it ends;
# the first failing shard stops new ones from starting, the running ones finish, and the script
# fails. The environment (sanitizer options) goes to every shard.
#
#   JOBS=2 scripts/run-test-shards.sh LABEL FOLDER PROGRAM...
#
# Programs are started in the order given: the longest first keeps the cores evenly loaded.
set -uo pipefail
label="$1"
folder="$2"
shift 2
jobs="${JOBS:-2}"
# More shards than cores, so that a shard holding one long test does not leave a core idle
# while the others wait for it.
shards=$((jobs * 3))
logs="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-shards-XXXXXX")"
trap 'rm -rf "$logs"' EXIT

declare -A running=()  # process id -> "program index"
declare -A started=()  # process id -> start time in seconds
failed=0

# Reports the shard that ended with process id $1 and status $2.
finish() {
  local pid="$1" status="$2"
  local program index
  read -r program index <<<"${running[$pid]}"
  local seconds=$((SECONDS - started[$pid]))
  unset "running[$pid]" "started[$pid]"
  local log="$logs/$program-$index.log"
  if ((status == 0)); then
    echo "== $program under $label, shard $((index + 1))/$shards (${seconds}s): $(grep -E '^\[  PASSED  \]' "$log" || echo passed)"
    grep -E '^\[  SKIPPED \] [^0-9]' "$log" || true
  else
    echo "== $program under $label, shard $((index + 1))/$shards FAILED (status $status):"
    cat "$log"
    echo "   rerun alone: GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index $folder/$program"
    failed=1
  fi
}

# Waits for any one running shard to end.
wait_for_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  finish "$pid" "$status"
}

for program in "$@"; do
  for ((index = 0; index < shards; ++index)); do
    while ((${#running[@]} >= jobs)); do wait_for_one; done
    ((failed)) && break 2
    GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$index" \
      "$folder/$program" --gtest_brief=1 >"$logs/$program-$index.log" 2>&1 &
    running[$!]="$program $index"
    started[$!]=$SECONDS
  done
done
while ((${#running[@]} > 0)); do wait_for_one; done
exit "$failed"
