#!/usr/bin/env bash
# Builds every libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (build/fuzz, or the clang build tree that FUZZ_BUILD names, configured with
# VELKORIN_BUILD_FUZZERS) and runs each for a bounded time from its seed corpus: the seeds
# committed beside it (tests/cpp/**/seeds/<target>/) and those it writes itself when
# VELKORIN_FUZZ_SEEDS names a folder. Any crash, sanitizer report, failed check, leak or input
# slower than the time-out fails the run; the failing input is left in <build>/findings/.
#
#   bash tools/fuzz.sh              # 15 s per target, nproc at once
#   FUZZ_SECONDS=600 bash tools/fuzz.sh
#   FUZZ_BUILD=build/sanitize bash tools/fuzz.sh   # as tools/test.sh runs it
#
# Expects the tools of tools/setup_env.sh (clang-14 and its libFuzzer runtime).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-15}
jobs=${JOBS:-$(nproc)}
build=${FUZZ_BUILD:-build/fuzz}

if [ -z "${FUZZ_BUILD:-}" ]; then
  CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DVELKORIN_BUILD_TESTS=ON \
    -DVELKORIN_BUILD_FUZZERS=ON -DVELKORIN_BUILD_MODULE=OFF -DVELKORIN_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target fuzzers

rm -rf "$build/corpus" "$build/findings" "$build"/*.verdict
mkdir -p "$build/findings"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Runs one target (its executable and seed folder); the verdict goes to <build>/<name>.verdict.
run() {
  local fuzzer=$1 seeds=$2
  local name corpus
  name=$(basename "$fuzzer")
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  local dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  # New inputs go to the first folder only, so the committed seeds are never written to.
  if VELKORIN_FUZZ_SEEDS=$corpus "$fuzzer" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$build/findings/$name-" "${dirs[@]}" >"$build/$name.log" 2>&1; then
    echo "ok $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second\(s\)' "$build/$name.log")"
  else
    echo "FAILED"
  fi >"$build/$name.verdict"
}

# The targets run side by side, as many at once as there are jobs.
while IFS=$'\t' read -r fuzzer seeds; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$fuzzer" "$seeds" &
done <"$build/fuzzers.txt"
wait

status=0
for verdict in "$build"/*.verdict; do
  name=$(basename "$verdict" .verdict)
  read -r result <"$verdict"
  echo "fuzz: $name $result"
  if [ "$result" = FAILED ]; then
    echo "the end of $build/$name.log:"
    tail -n 40 "$build/$name.log"
    status=1
  fi
done
exit "$status"
