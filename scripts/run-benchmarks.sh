#!/usr/bin/env bash
# Runs the benchmark programs of a build and ends with one table of every benchmark: path, the
# project's time, the baseline with its time, their ratio and the goal (tools/stg-bench-table).
#
#   scripts/run-benchmarks.sh [BUILD_DIR [PROGRAM...]]
#
# Without PROGRAM names every program the build registered (bench/benchmarks.txt) runs. Extra
# Google Benchmark flags go in BENCH_FLAGS (for example BENCH_FLAGS=--benchmark_filter=RefPool).
set -euo pipefail
build=${1:-build/default}
shift || true
list="$build/bench/benchmarks.txt"
table="$build/tools/stg-bench-table/stg-bench-table"
if [ "$#" -gt 0 ]; then
  programs=("$@")
elif [ -f "$list" ]; then
  mapfile -t programs < <(grep -v '^$' "$list")
else
  echo "no benchmark programs were built ($list is missing)"
  exit 1
fi
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
read -r -a flags <<< "${BENCH_FLAGS:-}"
files=()
status=0
for name in "${programs[@]}"; do
  program="$build/bench/$name"
  if [ ! -x "$program" ]; then
    echo "== $name: not built"
    continue
  fi
  echo "== $name"
  if "$program" --benchmark_min_time=0.2 --benchmark_out="$reports/$name.json" \
    --benchmark_out_format=json "${flags[@]}"; then
    files+=("$reports/$name.json")
  else
    echo "== $name failed"
    status=1
  fi
done
echo
if [ "${#files[@]}" -eq 0 ]; then
  echo "no benchmark reports"
  exit 1
fi
"$table" "${files[@]}" | tee "$build/bench/table.txt"
exit "$status"
