#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite:
#   1. the layer rule (tools/check_layers.sh) and the C++ formatting (tools/check_format.sh),
#   2. the generated Unicode tables and the table of frequent words against the data they come
#      from,
#   3. the C++ tests (GoogleTest via CTest), the slow ones too (the 30-second pool waits), and
#      the C++ benchmarks, built with GCC in the same tree but not run (a benchmark that no
#      longer compiles fails the run),
#   4. the C++ tests again but the slow ones, built with clang, AddressSanitizer and
#      UndefinedBehaviorSanitizer, and in the same tree the fuzz targets, each run for a fixed
#      short time from its seed corpus (tools/fuzz.sh),
#   5. the Python tests (pytest) against the installed module,
#   6. the Python tests again against the module built with the sanitizers of step 4 (their
#      runtime preloaded into the interpreter, leak detection off: the interpreter itself keeps
#      memory until exit).
# Every build here treats compiler warnings as errors (VELKORIN_WERROR).
#
# The sanitizers and the fuzz targets share one build, so that the code under test is compiled
# three times (the plain build, the sanitized one, the module) and not four; and every build
# compiles through ccache, so the module that step 5 installs takes from the cache the libraries
# that step 3 compiled alike (the same compiler, g++, and the same flags).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup_env.sh
jobs=$(nproc)
export CMAKE_CXX_COMPILER_LAUNCHER=ccache

echo "== Layers and formatting"
bash tools/check_layers.sh
bash tools/check_format.sh

if [ -f tools/gen_unicode_tables.py ]; then
  echo "== Unicode tables"
  "$PYTHON" tools/gen_unicode_tables.py --ucd third_party/unicode/16.0.0 --check core/unicode
fi

echo "== Frequent words table"
"$PYTHON" tools/gen_frequent_words.py --lists third_party/wordfreq/3.1.1 \
  --ucd third_party/unicode/16.0.0 --check core/normalize/frequent_words_table.cpp

echo "== C++ tests"
cmake -S . -B build/cpp -G Ninja -DCMAKE_CXX_COMPILER=g++ -DVELKORIN_BUILD_TESTS=ON \
  -DVELKORIN_BUILD_BENCHMARKS=ON -DVELKORIN_BUILD_MODULE=OFF -DCMAKE_BUILD_TYPE=Release \
  -DVELKORIN_WERROR=ON >/dev/null
cmake --build build/cpp -j "$jobs"
ctest --test-dir build/cpp -j "$jobs" --output-on-failure

echo "== C++ tests (clang, ASan and UBSan) and fuzz targets"
# Optimised lightly with line tables only: reports still name the file and line, and the build
# takes about half the time of -O2 -g. The slow suite waits out real time-outs; once, in the
# plain build, is enough.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DVELKORIN_BUILD_TESTS=ON \
  -DVELKORIN_SANITIZE=ON -DVELKORIN_BUILD_FUZZERS=ON -DVELKORIN_BUILD_MODULE=ON \
  -DPython_EXECUTABLE="$PYTHON" -DVELKORIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize -j "$jobs" --output-on-failure --label-exclude slow
FUZZ_BUILD=build/sanitize JOBS=$jobs bash tools/fuzz.sh

echo "== Python tests"
SKBUILD_CMAKE_DEFINE="VELKORIN_WERROR=ON;CMAKE_CXX_COMPILER=g++" install_module
"$PYTHON" -m pytest -q tests/python

echo "== Python tests (module built with ASan and UBSan)"
sanitized=$PWD/build/sanitize/bindings/python
runtime=$(clang++-14 -print-file-name=libclang_rt.asan-x86_64.so)
PYTHONPATH=$sanitized LD_PRELOAD=$runtime ASAN_OPTIONS=detect_leaks=0 \
  "$PYTHON" -c "import velkorin, sys; sys.exit(not velkorin.__file__.startswith('$sanitized'))"
PYTHONPATH=$sanitized LD_PRELOAD=$runtime ASAN_OPTIONS=detect_leaks=0 \
  "$PYTHON" -m pytest -q -p no:cacheprovider tests/python
