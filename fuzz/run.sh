#!/usr/bin/env bash
# Builds the fuzz targets with clang into build/fuzz and runs them over their seed corpora
# (fuzz/corpus/<target without "_fuzz">, read only; new inputs go to build/fuzz/corpus/<target>).
# A crash or a broken property fails the run and leaves the input in build/fuzz/.
#
#   fuzz/run.sh NAME [SECONDS]    one target (sdk_bridge_receive_fuzz, manifest_fuzz, ...), for
#                                 SECONDS (default 60)
#   fuzz/run.sh all [SECONDS]     every target in turn, SECONDS each (default 5); with no
#                                 arguments, all for 5 s each: what CI runs
#   fuzz/run.sh list              the targets
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
mapfile -t targets < <(grep -oE '^stg_fuzz\([a-z0-9_]+' fuzz/CMakeLists.txt | cut -d'(' -f2)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "fuzz/run.sh: fuzz/CMakeLists.txt names no stg_fuzz target" >&2
  exit 2
fi

name="${1:-all}"
case "$name" in
  list) printf '%s\n' "${targets[@]}"; exit 0 ;;
  all) seconds="${2:-5}"; chosen=("${targets[@]}"); build_target=fuzz_targets ;;
  *)
    seconds="${2:-60}"
    if ! printf '%s\n' "${targets[@]}" | grep -qx "$name"; then
      echo "fuzz/run.sh: no target $name; the targets are:" >&2
      printf '  %s\n' "${targets[@]}" >&2
      exit 2
    fi
    chosen=("$name"); build_target="$name" ;;
esac

./scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DSTG_SANITIZE=address -DSTG_FUZZ=ON \
  "-DCMAKE_CXX_FLAGS=-gline-tables-only -Wno-unknown-warning-option" >/dev/null
cmake --build "$build" --target "$build_target" -j "${JOBS:-3}"

for target in "${chosen[@]}"; do
  seeds="fuzz/corpus/${target%_fuzz}"
  found="$build/corpus/$target"
  mkdir -p "$found"
  echo "fuzz/run.sh: $target for $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/$target-" "$found" "$seeds"
done
