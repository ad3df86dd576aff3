#!/usr/bin/env bash
# Installs what is missing, builds the module and runs the quick start example.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup_env.sh
install_module
"$PYTHON" examples/quickstart.py
