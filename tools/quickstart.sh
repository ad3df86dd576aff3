#!/usr/bin/env bash
# Installs what is missing, builds the module and runs the quick start examples: an
# EntityResolver over country names, then a DatasetCatalog of a small SQLite database.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup_env.sh
install_module
"$PYTHON" examples/quickstart.py
"$PYTHON" examples/catalog_quickstart.py
