#!/usr/bin/env bash
# Builds the benchmark data (rows of 8 columns in an SQLite file, 10,000,
# 100,000, 1,000,000 and 3,000,000 rows unless SIZES says otherwise), checks
# that bench_recordset prints exactly what the sqlite3 shell prints, and runs
# the timed comparison at each size, then shows how fill time, memory and the
# sorts' time grow.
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
for rows in ${SIZES:-10000 100000 1000000 3000000}; do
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
echo "growth (fill time, the memory a fill adds and the sorts' time, per row):"
printf '%10s %10s %14s %12s %12s %14s %14s\n' rows "fill ms" "ms per 100k" "added MiB" "bytes a row" "sort per 100k" \
  "sort2 per 100k"
base_sort="" base_sort2="" last_sort="" last_sort2="" last_rows=0
for line in "${summary[@]}"; do
  eval "$(echo "$line" | sed 's/^summary //')"
  per() { awk "BEGIN { print $1 * 100000 / $rows }"; }
  printf '%10s %10s %14.1f %12s %12s %14.1f %14.1f\n' "$rows" "$fill_ms" "$(per "$fill_ms")" "$added_mib" \
    "$bytes_per_row" "$(per "$sort_ms")" "$(per "$sort2_ms")"
  if [ "$rows" -eq 100000 ]; then
    base_sort=$(per "$sort_ms") base_sort2=$(per "$sort2_ms")
  fi
  if [ "$rows" -gt "$last_rows" ]; then
    last_rows=$rows last_sort=$(per "$sort_ms") last_sort2=$(per "$sort2_ms")
  fi
done
# The sorts' cost a row, from 100,000 rows to the largest size run.
if [ -n "$base_sort" ] && [ "$last_rows" -gt 100000 ]; then
  for pair in "sort:$last_sort:$base_sort" "sort2:$last_sort2:$base_sort2"; do
    IFS=: read -r name last base <<< "$pair"
    ratio=$(awk "BEGIN { printf \"%.2f\", $last / $base }")
    verdict=$(awk "BEGIN { print ($ratio <= 1.5) ? \"ok\" : \"MISSED\" }")
    [ "$verdict" = ok ] || status=1
    printf '%-34s %8s  (target <= 1.5)  %s\n' "$name per row, $last_rows / 100000 rows" "$ratio" "$verdict"
  done
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
