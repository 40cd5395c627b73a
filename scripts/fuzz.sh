#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ (or $TESSERA_FUZZ_BUILD_DIR),
# makes their seed inputs and runs each target for the given time.
#   scripts/fuzz.sh [SECONDS [TARGET...]]     (60 seconds, every target)
# A target's inputs gather in <build>/corpus/<target>; a crash, leak, hang or
# broken property is kept in <build>/findings/<target>/ and fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSERA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${TESSERA_JOBS:-$(nproc)}"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_persisted_recordset fuzz_property_bag fuzz_xlsx fuzz_access fuzz_connection_string fuzz_jet_sql
           fuzz_criterion fuzz_xls)
fi

bash "$root/scripts/setup.sh" --fuzz

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ] && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSERA_FUZZ=ON -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

rm -rf "$build/seeds"
python3 "$root/fuzz/make-seeds.py" "$build/seeds"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  log="$build/findings/$t.log"
  echo "== $t: ${seconds}s"
  seeds=("$build/seeds/$t")
  # The .xls reader's seeds are made by its tests' script (make_xls_seeds.py).
  [ "$t" = fuzz_xls ] && seeds=("$root/platform/ado/workbook/tests/xls-seeds")
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
      "$build/corpus/$t" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    corpus=$(find "$build/corpus/$t" -type f | wc -l)
    echo "   ${runs:-?} inputs, corpus $corpus, no finding"
  else
    failed+=("$t")
    echo "   FINDING (see $log and $build/findings/$t/):"
    grep -E "ERROR|property violated|SUMMARY|runtime error" "$log" | head -5 | sed 's/^/   /'
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found something in: ${failed[*]}"
  exit 1
fi
