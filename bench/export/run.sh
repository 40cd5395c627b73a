#!/usr/bin/env bash
# The export button on the 100,000-row, 8-column table of bench/run.sh, from
# the click to the workbook handed to the desktop, against libxlsxwriter
# alone writing the same rows as a plain sheet, side by side in one run.
#   bench/export/run.sh [BUILD_DIR]   (a Release build in build-bench/ unless told otherwise)
set -euo pipefail
. "$(dirname "$0")/../orders-bench.sh" export/export_bench "$@"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$tool" "$conn" "$sql" "${RUNS:-5}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
