#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite:
#   1. the layer rule (tools/check_layers.sh) and the C++ formatting (tools/check_format.sh),
#   2. the generated Unicode tables against the Unicode data they come from,
#   3. the C++ tests (GoogleTest via CTest), the slow ones too (the 30-second pool waits), and
#      the C++ benchmarks, built in the same tree but not run (a benchmark that no longer
#      compiles fails the run),
#   4. the C++ tests again but the slow ones, built with AddressSanitizer and
#      UndefinedBehaviorSanitizer,
#   5. the fuzz targets, built with clang and both sanitizers, each run for a fixed short time
#      from its seed corpus (tools/fuzz.sh),
#   6. the Python tests (pytest) against the installed module,
#   7. the Python tests again against the module built with the sanitizers of step 4 (their
#      runtimes preloaded into the interpreter, leak detection off: the interpreter itself keeps
#      memory until exit).
# Every build here treats compiler warnings as errors (VELKORIN_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup_env.sh
jobs=$(nproc)
# Every build tree made here compiles through ccache: the module that step 6 installs is compiled
# as the plain build of step 3 compiled its libraries, and takes them from the cache.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache

echo "== Layers and formatting"
bash tools/check_layers.sh
bash tools/check_format.sh

if [ -f tools/gen_unicode_tables.py ]; then
  echo "== Unicode tables"
  "$PYTHON" tools/gen_unicode_tables.py --ucd third_party/unicode/16.0.0 --check core/unicode
fi

for variant in cpp asan; do
  echo "== C++ tests ($variant)"
  flags=(-DVELKORIN_BUILD_TESTS=ON -DVELKORIN_BUILD_MODULE=OFF -DCMAKE_BUILD_TYPE=Release
         -DVELKORIN_WERROR=ON)
  # The benchmarks are built once, in the plain build, so that they keep compiling.
  [ "$variant" = cpp ] && flags+=(-DVELKORIN_BUILD_BENCHMARKS=ON)
  # The sanitized build is optimised lightly and keeps line tables only: reports still name the
  # file and line, and the build takes about half the time of -O2 -g.
  [ "$variant" = asan ] && flags+=(-DVELKORIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
                                   "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                                   -DVELKORIN_BUILD_MODULE=ON -DPython_EXECUTABLE="$PYTHON")
  # The slow suite waits out real time-outs; once, in the plain build, is enough.
  only_fast=()
  [ "$variant" = asan ] && only_fast=(--label-exclude slow)
  cmake -S . -B "build/$variant" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "build/$variant" -j "$jobs"
  ctest --test-dir "build/$variant" -j "$jobs" --output-on-failure "${only_fast[@]}"
done

echo "== Fuzz targets (clang, ASan and UBSan)"
JOBS=$jobs bash tools/fuzz.sh

echo "== Python tests"
SKBUILD_CMAKE_DEFINE=VELKORIN_WERROR=ON install_module
"$PYTHON" -m pytest -q tests/python

echo "== Python tests (module built with ASan and UBSan)"
sanitized=$PWD/build/asan/bindings/python
runtimes="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
PYTHONPATH=$sanitized LD_PRELOAD=$runtimes ASAN_OPTIONS=detect_leaks=0 \
  "$PYTHON" -c "import velkorin, sys; sys.exit(not velkorin.__file__.startswith('$sanitized'))"
PYTHONPATH=$sanitized LD_PRELOAD=$runtimes ASAN_OPTIONS=detect_leaks=0 \
  "$PYTHON" -m pytest -q -p no:cacheprovider tests/python
