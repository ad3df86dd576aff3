#!/usr/bin/env bash
# Checks the layer rules of docs/design.md over the tracked sources and prints each offending
# include; fails when there is one.
#   - Between layers: nothing under core/ includes db/, bindings/, Python.h or sqlite3.h;
#     nothing under db/ includes bindings/ or Python.h.
#   - Inside db/: its folders stand in the order of DB_ORDER, and a file includes headers of its
#     own folder and of folders before it only. A folder missing from the list fails too, so a
#     new folder takes its place in the order first.
#   - Hash tables: no source but core/base/hash_table.hpp names absl's hash tables
#     (flat_hash_map, flat_hash_set, node_hash_map, node_hash_set) or includes their headers;
#     every other file uses vk::HashMap and vk::HashSet.
set -euo pipefail
cd "$(dirname "$0")/.."

DB_ORDER=(base json csv model source profile aliases assembly catalog resolve)

sources() { git ls-files -- "$@" | grep -E '\.(h|hpp|cc|cpp)$' || true; }

status=0
check() {
  local folder=$1 pattern=$2
  local found
  found=$(sources "$folder" |
    xargs -r grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" || true)
  if [ -n "$found" ]; then
    echo "layer check: $folder must not include $pattern:"
    echo "$found"
    status=1
  fi
}
check core/ 'db/|bindings/|Python\.h|sqlite3\.h'
check db/ 'bindings/|Python\.h'

# absl's tables are not safe when an allocation inside them fails; only the wrapper uses them.
found=$(sources core/ db/ bindings/ tests/ benchmarks/ tools/ | grep -vx 'core/base/hash_table.hpp' |
  xargs -r grep -nE 'absl::(flat|node)_hash_(map|set)|absl/container/(flat|node)_hash_(map|set)\.h' ||
  true)
if [ -n "$found" ]; then
  echo "layer check: only core/base/hash_table.hpp uses absl's hash tables (use vk::HashMap, vk::HashSet):"
  echo "$found"
  status=1
fi

# Inside db/: the rank of every folder, then each file's db/ includes against its own rank.
found=$(sources db/ | xargs -r awk -v order="${DB_ORDER[*]}" '
  BEGIN { n = split(order, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i }
  FNR == 1 {
    split(FILENAME, parts, "/")
    own = parts[2]
    if (!(own in rank)) print FILENAME ": folder db/" own "/ is not in the order"
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*"db\// {
    if (!match($0, /"db\/[^\/"]*\//)) { print FILENAME ":" FNR ": " $0; next }
    to = substr($0, RSTART + 4, RLENGTH - 5)
    if (!(to in rank) || (own in rank && rank[to] > rank[own])) print FILENAME ":" FNR ": " $0
  }' || true)
if [ -n "$found" ]; then
  echo "layer check: a db/ folder includes only itself and the folders before it" \
    "(${DB_ORDER[*]}):"
  echo "$found"
  status=1
fi
[ "$status" = 0 ] && echo "layer check: core/, db/ and db's folders (${DB_ORDER[*]}) keep to their order;" \
  "absl's hash tables only behind vk::HashMap and vk::HashSet"
exit "$status"
