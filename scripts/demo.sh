#!/usr/bin/env bash
# Installs what is missing, builds everything, installs it into a staging
# prefix inside the build folder, builds the demo host against that package
# and opens it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSERA_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
bash "$root/scripts/build-demo.sh"
exec "$build/demo/OrvExample"
