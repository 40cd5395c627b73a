#!/usr/bin/env bash
# Installs what is missing, builds everything and opens the demo host on the
# bundled sample database.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSERA_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
demo="$build/demo/OrvExample"
if [ -x "$demo" ]; then
  exec "$demo"
fi
echo "Built everything in $build; the demo host is not part of this build yet."
