#!/usr/bin/env bash
# The per-core cases of bench/server-load.sh (new players, logins, resumed logins, the crowd).
#   bench/server-core.sh [runs] [build-dir] [before-build-dir]
set -euo pipefail
CASES=${CASES:-new logins resumed crowd} exec "$(dirname "$0")/server-load.sh" "$@"
