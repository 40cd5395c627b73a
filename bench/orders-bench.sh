# Sourced by the run.sh of a benchmark on the 100,000-row, 8-column table of
# orders.sql:   . bench/orders-bench.sh DIR/TARGET "$@"
# Builds TARGET in a Release build in build-bench/ unless the script was given
# a build folder, then sets tool (the benchmark), conn (a connection to a
# fresh database of the table, removed on exit) and sql (its 8 columns).
tool=$1
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-bench}
target=$(basename "$tool")
if [ $# -eq 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j4 --target "$target" >/dev/null
fi
tool=$build/bench/$tool
[ -x "$tool" ] || { echo "build first: cmake --build $build --target $target" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sqlite3 "$work/bench.db" < "$root/bench/orders.sql"
conn="Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$work/bench.db"
sql="SELECT Id, Customer, City, Amount, Qty, Ordered, Shipped, Note FROM Orders"
