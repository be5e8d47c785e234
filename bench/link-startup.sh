#!/usr/bin/env bash
# Server link at start-up: process start to the authenticated user (the game's log line of
# the user_auth answer) against the development server on loopback, for a first start
# (registration, then authentication) and a later start (authentication only), median of
# RUNS runs each. The game runs its real-time loop on SDL's dummy video driver.
#   cmake --preset release && cmake --build --preset release && bench/link-startup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/release}
RUNS=${RUNS:-11}
game=$BUILD/fivefold
server=$BUILD/tools/devserver/fivefold-devserver
for program in "$game" "$server"; do
  if [ ! -x "$program" ]; then
    echo "link-startup.sh: $program is missing; build the release preset first" >&2
    exit 1
  fi
done
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

port=${PORT:-18943}
"$server" --port "$port" --data-dir "$work/server" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q "listening on" "$work/server.log" 2>/dev/null && break
  sleep 0.05
done
grep -q "listening on" "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }

printf 'wait 2\nquit\n' > "$work/script.txt"
export TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export FIVEFOLD_SERVER_HOST=127.0.0.1 FIVEFOLD_SERVER_PORT=$port FIVEFOLD_CA_FILE=$work/server/ca.pem

# Milliseconds from just before the game starts to its log line of the user_auth answer.
measure() {
  local start line stamp
  start=${EPOCHREALTIME/./}
  "$game" --script "$work/script.txt" --data-dir "$1" >/dev/null 2>"$work/err" || true
  line=$(grep -m1 'MessageReceived : {"response":"user_auth"' "$work/err" || true)
  if [ -z "$line" ]; then
    echo "link-startup.sh: the game was not authenticated:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  stamp=${line:1:12} # [HH:MM:SS.mmm] in UTC
  awk -v s="$start" -v t="$stamp" 'BEGIN {
    split(t, p, ":"); at = (p[1] * 3600 + p[2] * 60 + p[3]) * 1000
    from = (s / 1000) % 86400000; d = at - from; if (d < -43200000) d += 86400000
    printf "%.0f\n", d }'
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure "$work/warm" >/dev/null # warm file cache and account
: > "$work/first"
: > "$work/later"
for i in $(seq "$RUNS"); do
  measure "$work/data-$i" >> "$work/first"
  measure "$work/data-$i" >> "$work/later"
done
echo "process start to IsUserAuthed (median of $RUNS, loopback development server):"
echo "  first start (register + authenticate): $(median < "$work/first") ms"
echo "  later start (authenticate):            $(median < "$work/later") ms"
