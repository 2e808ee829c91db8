#!/usr/bin/env bash
# The update road's fault scenarios, against the real programs: stg-pack packs the sample game,
# stg-update-server serves it on loopback (with its fault switches) and stg-launcher walks the
# road with --until-handoff and no terminal. Each scenario ends in its documented status (exit 0
# after the hand-off; 1 at a failure status, with the status's line; 3 for a data folder in use)
# and leaves no unverified file in the cache: every cached file is a bundle whose name carries
# the start of its own SHA-256, and nothing else is there.
#
#   update-road.sh STG_PACK STG_UPDATE_SERVER STG_LAUNCHER SAMPLE_SOURCE SIGNING_KEY
#
# The stall limit is set low (2 s) so that the slow transfer stays quick.
set -uo pipefail

pack=$1
server_program=$2
launcher=$3
sample=$4
key=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/stg-road-XXXXXX")
server_pid=""
launcher_pid=""
failures=0

cleanup() {
  [[ -n "$launcher_pid" ]] && kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT

stop_server() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=""
  fi
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, polled until SECONDS have passed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# start_server [FAULT SWITCH]...: serves $work/served on a free port, in $port. Every start takes
# a new port (a port just given up may be taken by another program meanwhile), so the served
# version file is written again to name it.
start_server() {
  stop_server
  rm -f "$work/port"
  "$server_program" --root "$work/served" --port 0 --port-file "$work/port" "$@" \
    >>"$work/server.log" 2>&1 &
  server_pid=$!
  if ! wait_for 120 server_is_up; then
    echo "the update server did not start"
    cat "$work/server.log"
    exit 1
  fi
  port=$(cat "$work/port")
  [[ -d "$work/pristine" ]] && announce
}

server_is_up() {
  [[ -s "$work/port" ]] && return 0
  kill -0 "$server_pid" 2>/dev/null || { echo "the update server ended"; cat "$work/server.log"; exit 1; }
  return 1
}

# announce [FIELD=VALUE]...: the served version file (and its signature) for the server on $port.
announce() {
  local fields=(--field "updateUrl=http://127.0.0.1:$port") field
  for field in "$@"; do fields+=(--field "$field"); done
  "$pack" version-file --out "$work/served/version.txt" --signing-key "$key" --source "$sample" \
    "${fields[@]}" >/dev/null || { echo "stg-pack version-file failed"; exit 1; }
}

# pack_into OUT [stg-pack build flags]...: the sample (or $source when set) into OUT.
pack_into() {
  local out=$1
  shift
  "$pack" build --source "${source:-$sample}" --out "$out" --signing-key "$key" \
    --field "updateUrl=http://127.0.0.1:$port" "$@" >/dev/null || { echo "stg-pack failed"; exit 1; }
}

# serve_sound: a fresh copy of the packed sample in the served folder.
serve_sound() {
  rm -rf "$work/served"
  cp -a "$work/pristine" "$work/served"
  announce
}

# run_launcher NAME DATA [FLAGS]...: the launcher's exit status; its output in $work/NAME.log.
run_launcher() {
  local name=$1 data=$2
  shift 2
  "$launcher" --until-handoff --version-url "http://127.0.0.1:$port/version.txt" --data "$data" \
    --settings "$work/settings.json" "$@" </dev/null >"$work/$name.log" 2>&1
}

# launch_in_background NAME DATA CONDITION...: starts run_launcher in the background (its
# process id in $launcher_pid) and waits until CONDITION (a command) holds.
launch_in_background() {
  local name=$1 data=$2
  shift 2
  run_launcher "$name" "$data" &
  launcher_pid=$!
  if ! wait_for 300 "$@"; then
    echo "FAIL $name: the launcher never reached the state the scenario needs"
    sed 's/^/    /' "$work/$name.log" | tail -40
    exit 1
  fi
}

fail() {
  echo "FAIL $1: $2"
  sed 's/^/    /' "$work/$1.log" | tail -40
  failures=$((failures + 1))
}

# expect NAME STATUS DATA LINE...: the run ended with STATUS, its output holds every LINE, and
# the cache of DATA holds verified bundles only.
expect() {
  local name=$1 wanted=$2 data=$3 got=$4
  shift 4
  if [[ $got -ne $wanted ]]; then
    fail "$name" "exit status $got, expected $wanted"
    return
  fi
  local line
  for line in "$@"; do
    grep -qF -- "$line" "$work/$name.log" || { fail "$name" "no line with: $line"; return; }
  done
  local bundles="$data/Packages/DefaultPackage/bundles" file hash
  if [[ -d "$bundles" ]]; then
    for file in "$bundles"/* ; do
      [[ -e "$file" ]] || continue
      hash=${file##*_}
      hash=${hash%.bundle}
      if [[ "$file" != *.bundle ]] || [[ "$(sha256sum "$file" | cut -c1-32)" != "$hash" ]]; then
        fail "$name" "unverified file in the cache: $(basename "$file")"
        return
      fi
    done
  fi
  echo "ok   $name"
}

flip_byte() {  # flip_byte FILE: inverts one byte in the middle, the size kept
  local file=$1 size offset byte
  size=$(stat -c %s "$file")
  offset=$((size / 2))
  byte=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
  printf "$(printf '\\%03o' $((255 - byte)))" | dd of="$file" bs=1 seek="$offset" conv=notrunc 2>/dev/null
}

mkdir -p "$work/served"
cat >"$work/settings.json" <<'JSON'
{"downloadStallSeconds": 2, "downloadLowSpeedBytesPerSecond": 1024}
JSON
start_server
pack_into "$work/pristine"
serve_sound
hotfix_bundle=$(cd "$work/served/Android/1" && ls hotfix_*.bundle)

# The road as it should go.
run_launcher sound "$work/d-sound"
expect sound 0 "$work/d-sound" $? "OnStagecraftInited!!" "handed off to the game"

# A flipped bundle byte on the server's disk, and on the wire.
flip_byte "$work/served/Android/1/$hotfix_bundle"
run_launcher flipped-on-disk "$work/d-flipped-disk"
expect flipped-on-disk 1 "$work/d-flipped-disk" $? "OnUpdateDownloadFailed: $hotfix_bundle" \
  "SHA-256" "ended in Failed"
serve_sound
start_server --flip "/Android/1/hotfix_*"
run_launcher flipped-on-wire "$work/d-flipped-wire"
expect flipped-on-wire 1 "$work/d-flipped-wire" $? "OnUpdateDownloadFailed: $hotfix_bundle" \
  "ended in Failed"

# A tampered signature, and a manifest signed again under another key.
start_server --flip "/Android/1/DefaultPackage_1.0.0.manifest.sig"
run_launcher tampered-signature "$work/d-tampered"
expect tampered-signature 1 "$work/d-tampered" $? "GetResourceManifest.Error: " "ended in Failed"
start_server
"$pack" keygen --private "$work/other.pem" >"$work/other.pub"
printf '{"manifestPublicKey": "%s"}\n' "$(cat "$work/other.pub")" >"$work/other-settings.json"
"$pack" build --source "$sample" --out "$work/other" --signing-key "$work/other.pem" \
  --settings "$work/other-settings.json" >/dev/null
cp "$work/other/Android/1/DefaultPackage_1.0.0.manifest"* "$work/served/Android/1/"
run_launcher other-key "$work/d-other-key"
expect other-key 1 "$work/d-other-key" $? "GetResourceManifest.Error: " "signature" \
  "ended in Failed"
serve_sound

# Version-file bodies that are no record, and a version file without its signature.
for body in null "" "[]" x; do
  printf '%s' "$body" >"$work/served/version.txt"
  run_launcher "body-'$body'" "$work/d-body"
  expect "body-'$body'" 1 "$work/d-body" $? "ended in GetVersionFailed"
done
serve_sound
rm "$work/served/version.txt.sig"
run_launcher unsigned "$work/d-unsigned"
expect unsigned 1 "$work/d-unsigned" $? "GetVersionInfo failed: <version-file address>.sig" \
  "ended in GetVersionFailed"
serve_sound

# An older version announced again, once a newer one is installed.
pack_into "$work/served" --resource-version 2 --package-version 1.0.1 --field andResVer=2
run_launcher newer "$work/d-older"
expect newer 0 "$work/d-older" $? "handed off to the game"
announce andResVer=1
run_launcher older-again "$work/d-older"
expect older-again 1 "$work/d-older" $? "GetResourceManifest.Error: " "below the sequence" \
  "ended in Failed"
serve_sound

# The server killed in the middle of the download, then started again. The bundle is sent slowly
# enough to last minutes, so that the launcher is surely in the middle of it when, first, a
# second launcher tries the same data folder, and then the server is killed.
start_server --throttle "/Android/1/hotfix_*=16384"
partly_fetched() {  # a piece of the bundle is in the launcher's temporary file
  local file
  for file in "$work/d-killed/Packages/DefaultPackage/bundles/$hotfix_bundle".*.part; do
    [[ -s "$file" ]] && return 0
  done
  return 1
}
launch_in_background killed "$work/d-killed" partly_fetched
run_launcher second "$work/d-killed"
expect second 3 "$work/none" $? "is in use by another launcher"
kill -9 "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=""
wait "$launcher_pid"
status=$?
launcher_pid=""
expect killed 1 "$work/d-killed" $status "OnUpdateDownloadFailed: $hotfix_bundle" "ended in Failed"
start_server
run_launcher restarted "$work/d-killed"
expect restarted 0 "$work/d-killed" $? "handed off to the game"

# A cached bundle damaged without changing its size is found and fetched again in the launch.
flip_byte "$work/d-sound/Packages/DefaultPackage/bundles/$hotfix_bundle"
run_launcher healed "$work/d-sound"
expect healed 0 "$work/d-sound" $? "Found total 1 files that need download" \
  "handed off to the game"

# A package without its first entry template.
rm -rf "$work/source"
cp -a "$sample" "$work/source"
rm "$work/source/Assets/GameMain/Entry/Corvid.prefab"
source="$work/source" pack_into "$work/served"
run_launcher no-entry "$work/d-no-entry"
expect no-entry 1 "$work/d-no-entry" $? "New Status: HotfixFinished" \
  "the hand-off to the game failed: cannot load Assets/GameMain/Entry/Corvid.prefab" \
  "ended in Failed"
pack_into "$work/served"

# A read-only data folder: a read-only mount where one can be made, else no write permission.
mkdir -p "$work/d-read-only"
if unshare -rm true 2>/dev/null; then
  data="$work/d-read-only"
  unshare -rm sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' \
    sh "$data" "$launcher" --until-handoff --version-url "http://127.0.0.1:$port/version.txt" \
    --data "$data" --settings "$work/settings.json" </dev/null >"$work/read-only.log" 2>&1
  expect read-only 1 "$data" $? "InitResource.Error: " "Read-only file system" "ended in Failed"
elif [[ $(id -u) -ne 0 ]]; then
  chmod a-w "$work/d-read-only"
  run_launcher read-only "$work/d-read-only"
  expect read-only 1 "$work/d-read-only" $? "InitResource.Error: " "ended in Failed"
  chmod u+w "$work/d-read-only"
else
  echo "skip read-only: no read-only mount can be made here, and root writes anywhere"
fi

# A transfer that never stalls but lasts several times the stall limit: the server's pace makes
# the bundle take at least 6 s, whatever the speed of the machine.
start_server --throttle "/Android/1/hotfix_*=250000"
run_launcher slow "$work/d-slow"
expect slow 0 "$work/d-slow" $? "handed off to the game"

if [[ $failures -ne 0 ]]; then
  echo "$failures scenario(s) failed"
  exit 1
fi
echo "every scenario ended in its documented status"
