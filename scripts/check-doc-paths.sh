#!/usr/bin/env bash
# Fails when ARCHITECTURE.md or PORTING.md names a repository path that does not exist, so that
# the map cannot silently rot. What counts as a repository path:
#   - every relative link target, [text](TARGET), without its "#anchor";
#   - every code span, `TEXT`, that contains a "/", is made only of letters, digits and
#     "." "_" "-" "+" "@" "/", does not begin with "/", and either ends in "/" (a folder) or
#     whose last name ends in an extension (".cpp", ".md", ".1", ...).
# Paths are read from the repository root. Not checked: text inside fenced code blocks, paths
# whose first name is "build", "build-...", "dist" or "dist-runtime" (what the build makes), absolute paths,
# web addresses, and spans such as `text/html` or `*.cpp` that fit none of the rules above. A
# code span must close on the line it opens on; one that does not is reported too, since a
# path inside it could not be checked.
#
#   scripts/check-doc-paths.sh [REPOSITORY] [DOCUMENT...]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
shift || true
documents=("$@")
if ((${#documents[@]} == 0)); then documents=(ARCHITECTURE.md PORTING.md); fi

failures=0
for document in "${documents[@]}"; do
  if [ ! -f "$document" ]; then
    echo "$document: missing"
    failures=$((failures + 1))
  fi
done
((failures == 0)) || exit 1

# One "DOCUMENT:LINE:PATH" per path named, or "DOCUMENT:LINE:!unclosed" for a code span left
# open at the end of its line.
named=$(awk '
  FNR == 1 { fenced = 0 }
  /^[ \t]*```/ { fenced = !fenced; next }
  fenced { next }
  function report(path) { printf "%s:%d:%s\n", FILENAME, FNR, path }
  function candidate(text,    last) {
    if (text !~ /\// || text !~ /^[A-Za-z0-9._+@-][A-Za-z0-9._+@\/-]*$/) return
    if (text ~ /^(build|build-[^\/]*|dist|dist-runtime)\//) return
    last = text
    sub(/^.*\//, "", last)
    if (text ~ /\/$/ || last ~ /[^.]\.[A-Za-z0-9]+$/) report(text)
  }
  {
    line = $0
    # Link targets, outside and inside code spans alike.
    rest = line
    while (match(rest, /\]\([^) \t]+(\)|[ \t])/)) {
      target = substr(rest, RSTART + 2, RLENGTH - 3)
      rest = substr(rest, RSTART + RLENGTH)
      sub(/#.*$/, "", target)
      if (target == "" || target ~ /^[A-Za-z][A-Za-z0-9+.-]*:/ || target ~ /^\//) continue
      if (target !~ /^(build|build-[^\/]*|dist|dist-runtime)\//) report(target)
    }
    # Code spans: text between two backquotes on one line.
    rest = line
    while ((open = index(rest, "`")) > 0) {
      rest = substr(rest, open + 1)
      end = index(rest, "`")
      if (end == 0) { report("!unclosed"); break }
      candidate(substr(rest, 1, end - 1))
      rest = substr(rest, end + 1)
    }
  }
' "${documents[@]}")

while IFS= read -r entry; do
  [ -n "$entry" ] || continue
  path="${entry#*:*:}"
  place="${entry%:"$path"}"
  if [ "$path" = "!unclosed" ]; then
    echo "$place: a code span is not closed on its line; keep each one on one line"
    failures=$((failures + 1))
  elif [ ! -e "$path" ]; then
    echo "$place: names $path, which does not exist"
    failures=$((failures + 1))
  fi
done <<<"$named"

count=$(cut -d: -f3- <<<"$named" | grep -v '^!unclosed$' | sort -u | grep -c . || true)
if ((failures > 0)); then
  echo "check-doc-paths: $failures problem(s) in ${documents[*]}"
  exit 1
fi
echo "check-doc-paths: all $count paths named in ${documents[*]} exist"
