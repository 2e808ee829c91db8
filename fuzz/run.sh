#!/usr/bin/env bash
# Builds the fuzz targets with clang into build/fuzz and runs the receive-path target for a
# bounded time over the seed corpus (fuzz/corpus, read only; new inputs go to build/fuzz/corpus).
# A crash or a broken property fails the run and leaves the input in build/fuzz/.
#
#   fuzz/run.sh [seconds]        default 20
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
build=build/fuzz

./scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DSTG_SANITIZE=address -DSTG_FUZZ=ON \
  "-DCMAKE_CXX_FLAGS=-gline-tables-only -Wno-unknown-warning-option" >/dev/null
cmake --build "$build" --target sdk_bridge_receive_fuzz -j "$(nproc)"

mkdir -p "$build/corpus"
"$build/fuzz/sdk_bridge_receive_fuzz" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/" \
  "$build/corpus" fuzz/corpus
