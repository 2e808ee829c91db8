#!/usr/bin/env bash
# The end-to-end demo. Until the launcher walks the whole road, it says what runs.
set -euo pipefail
build=${1:-build/default}
"$build"/apps/stg-launcher/stg-launcher
