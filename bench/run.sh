#!/usr/bin/env bash
# Builds the benchmark data (100,000 rows of 8 columns in an SQLite file),
# checks that bench_recordset prints exactly what the sqlite3 shell prints,
# and runs the timed comparison. Usage: bench/run.sh [build-dir], a Release
# build in build-bench/ unless told otherwise.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${1:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_recordset >/dev/null
tool="$build/bench/bench_recordset"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
db="$work/bench.db"
sqlite3 "$db" < "$here/orders.sql"
conn="Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$db"
sql="SELECT Id, Customer, City, Amount, Qty, Ordered, Shipped, Note FROM Orders"

"$tool" --csv "$conn" "$sql" > "$work/ours.csv"
sqlite3 -csv "$db" "$sql" > "$work/shell.csv"
if cmp -s "$work/ours.csv" "$work/shell.csv"; then
  echo "CSV output identical to the sqlite3 shell's ($(wc -c < "$work/shell.csv") bytes)"
else
  echo "CSV output differs from the sqlite3 shell's:" >&2
  diff "$work/ours.csv" "$work/shell.csv" | head -10 >&2
  exit 1
fi
"$tool" --runs "${RUNS:-7}" --db "$db" "$conn" "$sql"
