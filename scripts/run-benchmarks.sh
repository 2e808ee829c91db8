#!/usr/bin/env bash
# Runs every benchmark program that the build produced.
set -euo pipefail
build=${1:-build/default}
found=0
for b in "$build"/bench/*; do
  if [ -f "$b" ] && [ -x "$b" ]; then
    found=1
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
  fi
done
[ "$found" -eq 1 ] || echo "no benchmark programs were built"
