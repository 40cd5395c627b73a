#!/usr/bin/env bash
# Writing the 100,000-row, 8-column table of bench/run.sh as a workbook, in
# each layout of the export, against libxlsxwriter alone writing the same rows
# as a plain sheet, side by side in one run.
#   bench/spreadsheet/run.sh [BUILD_DIR]   (a Release build in build-bench/ unless told otherwise)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$(dirname "$here")")
build=${1:-$root/build-bench}
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j4 --target spreadsheet_bench >/dev/null
fi
tool=$build/bench/spreadsheet/spreadsheet_bench
[ -x "$tool" ] || { echo "build first: cmake --build $build --target spreadsheet_bench" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sqlite3 "$work/bench.db" < "$root/bench/orders.sql"
"$tool" "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$work/bench.db" \
  "SELECT Id, Customer, City, Amount, Qty, Ordered, Shipped, Note FROM Orders" "${RUNS:-5}"
