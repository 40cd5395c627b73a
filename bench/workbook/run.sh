#!/usr/bin/env bash
# Opening a 50,000-row, 10-column workbook and reading every value, side by
# side with a pure-Python reader of the same file: .xlsx against openpyxl in
# read-only mode, .xls against xlrd.
#   bench/workbook/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
# The Python readers come from Debian's packages, so the system interpreter.
python=${PYTHON:-/usr/bin/python3}
tool=$build/bench/workbook/workbook_bench
[ -x "$tool" ] || { echo "build first: cmake --build $build --target workbook_bench" >&2; exit 2; }

missing=()
for p in python3-openpyxl python3-xlrd python3-xlwt; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xlsx=$work/orders.xlsx
xls=$work/orders.xls
"$tool" --make "$xlsx" 50000
"$python" "$here/make_xls.py" "$xls" 50000

status=0
# compare NAME FILE LIMIT PYTHON_TIMING_SCRIPT
compare() {
  local name=$1 file=$2 limit=$3 script=$4
  local loader ours rows theirs
  read -r loader ours rows < <("$tool" "$file" 5)
  theirs=$("$python" -c "$script" "$file")
  printf '%s: %s (%s bytes), %s data rows, 10 columns\n' "$name" "$(basename "$file")" "$(stat -c %s "$file")" "$rows"
  printf '  %-46s %8s s\n' "loadWorkbook + SELECT * on sqlite (best of 5)" "$loader"
  printf '  %-46s %8s s\n' "Connection.Open + Execute, every value read" "$ours"
  printf '  %-46s %8s s\n' "the Python reader, every value (best of 3)" "$theirs"
  "$python" - "$ours" "$theirs" "$limit" <<'PY' || status=1
import sys
ours, theirs, limit = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
print(f"  ratio (through the connection): {ours / theirs:.2f} of the Python reader's time")
ok = ours <= theirs * limit
print("  PASS" if ok else f"  FAIL: needs at most {limit} of the Python reader's time")
sys.exit(0 if ok else 1)
PY
}

compare ".xlsx against openpyxl" "$xlsx" 0.25 '
import sys, time
from openpyxl import load_workbook
best = None
for _ in range(3):
    start = time.perf_counter()
    wb = load_workbook(sys.argv[1], read_only=True)
    n = sum(1 for row in wb["Orders"].iter_rows(values_only=True) for v in row)
    wb.close()
    t = time.perf_counter() - start
    best = t if best is None or t < best else best
print(f"{best:.3f}")
'
compare ".xls against xlrd" "$xls" 0.2 '
import sys, time
import xlrd
best = None
for _ in range(3):
    start = time.perf_counter()
    book = xlrd.open_workbook(sys.argv[1])
    sheet = book.sheet_by_name("Orders")
    n = sum(1 for r in range(sheet.nrows) for v in sheet.row_values(r))
    book.release_resources()
    t = time.perf_counter() - start
    best = t if best is None or t < best else best
print(f"{best:.3f}")
'
exit $status
