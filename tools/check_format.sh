#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted by the root .clang-format (clang-format-14),
# except the generated tables. Fix with: clang-format-14 -i <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -- '*.h' '*.hpp' '*.cc' '*.cpp' ':!:core/unicode/tables.cpp' \
  ':!:core/normalize/frequent_words_table.cpp' |
  xargs -r clang-format-14 --dry-run --Werror
echo "format check: every C++ file is formatted"
