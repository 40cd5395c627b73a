#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds
# the demo host against the installed package, as a host project would, and
# runs its tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSERA_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh" --tests
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
bash "$root/scripts/build-demo.sh"
(cd "$build/demo" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
