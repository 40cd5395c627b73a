#!/usr/bin/env bash
# Opening a 50,000-row, 10-column workbook and selecting every row, against
# openpyxl loading the same file in read-only mode, side by side.
#   bench/workbook/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
# openpyxl comes from the Debian package, so the system interpreter.
python=${PYTHON:-/usr/bin/python3}
tool=$build/bench/workbook/workbook_bench
[ -x "$tool" ] || { echo "build first: cmake --build $build --target workbook_bench" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/orders.xlsx
"$tool" --make "$file" 50000

read -r loader ours rows < <("$tool" "$file" 5)

theirs=$("$python" - "$file" <<'PY'
import sys, time
from openpyxl import load_workbook
best = None
for _ in range(3):
    start = time.perf_counter()
    wb = load_workbook(sys.argv[1], read_only=True)
    n = sum(1 for _ in wb["Orders"].iter_rows(values_only=True))
    wb.close()
    t = time.perf_counter() - start
    best = t if best is None or t < best else best
print(f"{best:.3f}")
PY
)

printf 'file: %s (%s bytes), %s data rows, 10 columns\n' "$(basename "$file")" "$(stat -c %s "$file")" "$rows"
printf '%-46s %8s s\n' "loadWorkbook + SELECT * on sqlite (best of 5)" "$loader"
printf '%-46s %8s s\n' "Connection.Open + Execute, every value read" "$ours"
printf '%-46s %8s s\n' "openpyxl read-only load (best of 3)" "$theirs"
"$python" - "$ours" "$theirs" <<'PY'
import sys
ours, theirs = float(sys.argv[1]), float(sys.argv[2])
print(f"ratio (through the connection): {ours / theirs:.2f} of openpyxl's time")
ok = ours < 1.0 and ours <= theirs / 2
print("PASS" if ok else "FAIL: needs under 1 s and at most half of openpyxl's time")
sys.exit(0 if ok else 1)
PY
