# Sourced by quickstart.sh and test.sh: installs the system packages that are missing, makes the
# checkout's virtual environment (.venv, made once and reused) and installs the Python packages
# it lacks into it. Safe to run again; it installs nothing that is already there.
#
# PYTHON chooses the interpreter the environment is made from (default: python3). Afterwards
# $PYTHON is the environment's own interpreter; run `source .venv/bin/activate` to use the
# module from a shell.
set -euo pipefail

base_python=${PYTHON:-python3}

need_apt=()
# clang-14 and libclang-rt-14-dev (its sanitizer and libFuzzer runtimes) build the fuzz targets;
# libbenchmark-dev (Google Benchmark) the C++ benchmarks; ccache lets one build reuse what another
# compiled alike (tools/test.sh).
for pkg in build-essential cmake ninja-build libabsl-dev libgtest-dev libsqlite3-dev clang-format-14 \
  clang-14 libclang-rt-14-dev libbenchmark-dev ccache; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need_apt+=("$pkg")
done
# Debian's own interpreter needs its venv module and headers from packages of their own.
"$base_python" -c 'import ensurepip' 2>/dev/null || need_apt+=(python3-venv)
"$base_python" -c 'import os, sysconfig; assert os.path.exists(sysconfig.get_paths()["include"] + "/Python.h")' \
  2>/dev/null || need_apt+=(python3-dev)
if ((${#need_apt[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need_apt[@]}" >/dev/null
fi

if [ ! -x .venv/bin/python ]; then
  "$base_python" -m venv .venv
fi
PYTHON=$PWD/.venv/bin/python
"$PYTHON" -m pip install -q --disable-pip-version-check "scikit-build-core>=0.10" "pytest>=7"

# Builds and installs the module into the checkout's environment; build/python keeps the build
# tree, so a second run only recompiles what changed.
install_module() {
  "$PYTHON" -m pip install -q --disable-pip-version-check --no-build-isolation .
}
