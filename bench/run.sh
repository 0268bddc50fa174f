#!/usr/bin/env bash
# Runs every benchmark script (bench/NN-name.sh) in order; each prints its own figures.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
export TARNWICK_BUILD="$build"
for script in "$here"/[0-9][0-9]-*.sh; do
  [ -e "$script" ] || continue
  echo "== $(basename "$script" .sh)"
  bash "$script"
done
