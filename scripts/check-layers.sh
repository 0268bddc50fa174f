#!/usr/bin/env bash
# Fails when a C++ file includes from a layer above its own. The layers, lowest first:
#   util < core < bridge < gtk < app
# Each backend/LAYER/ folder is its layer; backend/tests/LAYER/ tests it and is at its level,
# backend/tests/support/ is at core's, backend/fuzz/ at bridge's and bench/ at app's. Includes
# name the folder from backend/ ("core/listing.hpp", "tests/support/fixture_tree.hpp"); an
# include without a folder is a neighbour in the same folder.
#
#   scripts/check-layers.sh [REPOSITORY]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

find backend bench -name '*.[ch]pp' -print0 | sort -z | xargs -0 awk '
  BEGIN {
    order = "util core bridge gtk app"
    count = split(order, names, " ")
    for (i = 1; i <= count; i++) rank[names[i]] = i
  }
  # The layer of a path below backend/ (a file or an include), or "" when it has none.
  function layer_of(path,    parts) {
    split(path, parts, "/")
    if (parts[1] == "tests") return parts[2] == "support" ? "core" : (parts[2] in rank ? parts[2] : "")
    if (parts[1] == "fuzz") return "bridge"
    return parts[1] in rank ? parts[1] : ""
  }
  FNR == 1 {
    own = FILENAME ~ /^bench\// ? "app" : layer_of(substr(FILENAME, length("backend/") + 1))
  }
  own != "" && /^[ \t]*#[ \t]*include[ \t]*"/ {
    included = $0
    sub(/^[^"]*"/, "", included)
    sub(/".*$/, "", included)
    if (included !~ /\//) next  # a neighbour in the same folder
    layer = layer_of(included)
    if (layer == "") {
      printf "%s:%d: #include \"%s\" names no layer folder\n", FILENAME, FNR, included
      failures++
    } else if (rank[layer] > rank[own]) {
      printf "%s:%d: #include \"%s\" reaches up from %s to %s\n", FILENAME, FNR, included, own, layer
      failures++
    }
  }
  END {
    if (failures > 0) {
      printf "check-layers: %d include(s) break the layer order %s\n", failures, order
      exit 1
    }
    printf "check-layers: every include keeps to the layer order %s\n", order
  }
' || exit 1
