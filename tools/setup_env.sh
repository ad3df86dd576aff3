# Sourced by quickstart.sh and test.sh: installs the system and Python packages that are
# missing. Safe to run again; it installs nothing that is already there.
set -euo pipefail

need_apt=()
for pkg in build-essential cmake ninja-build libabsl-dev libgtest-dev libsqlite3-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need_apt+=("$pkg")
done
if ((${#need_apt[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need_apt[@]}" >/dev/null
fi

PYTHON=${PYTHON:-python3}
"$PYTHON" -m pip install -q --disable-pip-version-check "scikit-build-core>=0.10" "pytest>=7"

# Builds and installs the module into $PYTHON's environment; build/python keeps the build tree,
# so a second run only recompiles what changed.
install_module() {
  "$PYTHON" -m pip install -q --disable-pip-version-check --no-build-isolation .
}
