#!/usr/bin/env bash
# The end-to-end demo: packs the sample game, serves it with stg-update-server on a free loopback
# port, and runs stg-launcher against it until the hand-off to the game. Exits with the
# launcher's status (0 once the game's stage stands).
#
#   scripts/run-demo.sh [BUILD_DIR]     (default build/default; `make run` builds it first)
set -euo pipefail

build=$(cd "${1:-build/default}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/stg-demo-XXXXXX")
server_pid=""

cleanup() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Packs sample/ into the folder the server serves (the target packs afresh).
cmake --build "$build" --target sample_package >/dev/null

"$build/tools/stg-update-server/stg-update-server" --root "$build/sample-package" --port 0 \
  --port-file "$work/port" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
  [[ -s "$work/port" ]] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run-demo: the update server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
[[ -s "$work/port" ]] || { echo "run-demo: the update server gave no port" >&2; exit 1; }
address="http://127.0.0.1:$(cat "$work/port")"
echo "run-demo: the update server serves the sample game at $address"

# The version file names the patch host, known only now; it is signed again with the sample's
# test-only key.
"$build/tools/stg-pack/stg-pack" version-file --out "$build/sample-package/version.txt" \
  --signing-key "$root/sample/keys/manifest-signing.pem" \
  --source "$build/sample-source" --field "updateUrl=$address"

status=0
"$build/apps/stg-launcher/stg-launcher" --until-handoff --version-url "$address/version.txt" \
  --data "$work/data" || status=$?
if [[ $status -eq 0 ]]; then
  echo "run-demo: the launcher handed control to the sample game"
else
  echo "run-demo: the launcher stopped with status $status" >&2
fi
exit $status
