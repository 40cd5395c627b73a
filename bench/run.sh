#!/usr/bin/env bash
# Builds the benchmark data (rows of 8 columns in an SQLite file, 10,000,
# 100,000 and 1,000,000 rows unless SIZES says otherwise), checks that
# bench_recordset prints exactly what the sqlite3 shell prints, and runs the
# timed comparison at each size, then shows how fill time and memory grow.
# Usage: bench/run.sh [build-dir], a Release build in build-bench/ unless told
# otherwise; RUNS sets the runs a size (7, and 3 at a million rows).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${1:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_recordset >/dev/null
tool="$build/bench/bench_recordset"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sql="SELECT Id, Customer, City, Amount, Qty, Ordered, Shipped, Note FROM Orders"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
status=0
summary=()
for rows in ${SIZES:-10000 100000 1000000}; do
  db="$work/bench-$rows.db"
  # The table of orders.sql, at this size.
  sed "s/WHERE i < 100000)/WHERE i < $rows)/" "$here/orders.sql" | sqlite3 "$db"
  conn="Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$db"
  echo
  echo "== $rows rows"
  "$tool" --csv "$conn" "$sql" > "$work/ours.csv"
  sqlite3 -csv "$db" "$sql" > "$work/shell.csv"
  if cmp -s "$work/ours.csv" "$work/shell.csv"; then
    echo "CSV output identical to the sqlite3 shell's ($(wc -c < "$work/shell.csv") bytes)"
  else
    echo "CSV output differs from the sqlite3 shell's:" >&2
    diff "$work/ours.csv" "$work/shell.csv" | head -10 >&2
    exit 1
  fi
  rm -f "$work/ours.csv" "$work/shell.csv"
  runs="${RUNS:-$([ "$rows" -ge 1000000 ] && echo 3 || echo 7)}"
  out="$("$tool" --runs "$runs" --db "$db" "$conn" "$sql")" || status=1
  echo "$out" | grep -v '^summary '
  summary+=("$(echo "$out" | grep '^summary ')")
  rm -f "$db"
done
echo
echo "growth (fill time and the memory a fill adds, per row):"
printf '%10s %10s %14s %12s %12s\n' rows "fill ms" "ms per 100k" "added MiB" "bytes a row"
for line in "${summary[@]}"; do
  eval "$(echo "$line" | sed 's/^summary //')"
  printf '%10s %10s %14.1f %12s %12s\n' "$rows" "$fill_ms" "$(awk "BEGIN { print $fill_ms * 100000 / $rows }")" "$added_mib" "$bytes_per_row"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
