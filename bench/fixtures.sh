# Shared benchmark fixtures, made once under $TARNWICK_BENCH_DIR (default /tmp/tarnwick-bench).
bench_dir="${TARNWICK_BENCH_DIR:-/tmp/tarnwick-bench}"

# A directory of 100,000 empty files, named like ordinary documents.
flat_directory() {
  local directory="$bench_dir/flat-100000"
  if [ ! -f "$directory/.complete" ]; then
    rm -rf "$directory" && mkdir -p "$directory"
    (cd "$directory" && seq -f 'document-%06g.txt' 1 100000 | xargs touch && touch .complete)
  fi
  echo "$directory"
}
