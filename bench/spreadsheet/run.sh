#!/usr/bin/env bash
# Writing the 100,000-row, 8-column table of bench/run.sh as a workbook, in
# each layout of the export, against libxlsxwriter alone writing the same rows
# as a plain sheet, side by side in one run.
#   bench/spreadsheet/run.sh [BUILD_DIR]   (a Release build in build-bench/ unless told otherwise)
set -euo pipefail
. "$(dirname "$0")/../orders-bench.sh" spreadsheet/spreadsheet_bench "$@"
"$tool" "$conn" "$sql" "${RUNS:-5}"
