#!/usr/bin/env bash
# The export button on the 100,000-row, 8-column table of bench/run.sh, from
# the click to the workbook handed to the desktop, against libxlsxwriter
# alone writing the same rows as a plain sheet, side by side in one run.
#   bench/export/run.sh [BUILD_DIR]   (a Release build in build-bench/ unless told otherwise)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$(dirname "$here")")
build=${1:-$root/build-bench}
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j4 --target export_bench >/dev/null
fi
tool=$build/bench/export/export_bench
[ -x "$tool" ] || { echo "build first: cmake --build $build --target export_bench" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sqlite3 "$work/bench.db" < "$root/bench/orders.sql"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$tool" "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$work/bench.db" \
  "SELECT Id, Customer, City, Amount, Qty, Ordered, Shipped, Note FROM Orders" "${RUNS:-5}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
