#!/usr/bin/env bash
# Checks the layer rule of DESIGN.md over the tracked sources: nothing under core/ includes db/,
# bindings/, Python.h or sqlite3.h; nothing under db/ includes bindings/ or Python.h. Prints
# each offending include and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {
  local folder=$1 pattern=$2
  local found
  found=$(git ls-files -- "$folder" | grep -E '\.(h|hpp|cc|cpp)$' |
    xargs -r grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" || true)
  if [ -n "$found" ]; then
    echo "layer check: $folder must not include $pattern:"
    echo "$found"
    status=1
  fi
}
check core/ 'db/|bindings/|Python\.h|sqlite3\.h'
check db/ 'bindings/|Python\.h'
[ "$status" = 0 ] && echo "layer check: core/ and db/ keep to their layers"
exit "$status"
