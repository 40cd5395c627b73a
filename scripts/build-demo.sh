#!/usr/bin/env bash
# Installs the built package into a staging prefix inside the build folder and
# builds the demo host demo/ against it, as a host project of its own, with
# its tests. Expects scripts/build.sh to have run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSERA_BUILD_DIR:-$root/build}"
stage="$build/stage"
demo="$build/demo"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$demo/Makefile" ] && generator=(-G Ninja)
cmake -S "$root/demo" -B "$demo" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$stage" -DORVEXAMPLE_TESTS=ON >/dev/null
cmake --build "$demo" -j"$(nproc)"
