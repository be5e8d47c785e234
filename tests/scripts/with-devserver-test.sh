#!/usr/bin/env bash
# The play command's server: one it starts serves while the game runs and stops (drained)
# when the game ends, whose exit status passes through; one already running is used and
# left running.
# Usage: with-devserver-test.sh SOURCE_DIR DEVSERVER
set -euo pipefail
source_dir="$1"
devserver="$2"
with="$source_dir/scripts/with-devserver"
probe="$source_dir/scripts/tls-probe"
work="$(mktemp -d)"
own=""
trap '[ -z "$own" ] || kill "$own" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "$*"
  exit 1
}

# No server yet: the kernel picks the port; the command sees the server answer there.
status=0
# shellcheck disable=SC2016 # the inner shell expands them
"$with" "$devserver" 0 "$work/started" bash -c \
  'echo "$FIVEFOLD_SERVER_PORT" >"$1"; "$2" "$FIVEFOLD_SERVER_PORT" || exit 9; exit 3' \
  _ "$work/port" "$probe" >"$work/with.log" 2>&1 || status=$?
[ "$status" = 3 ] || fail "the game's exit status was not passed on (got $status): $(cat "$work/with.log")"
port=$(cat "$work/port")
if [ -z "$port" ] || [ "$port" = 0 ]; then
  fail "the command was not given the server's port"
fi
grep -q "\[DevServer\] drained" "$work/started/devserver.log" || fail "the server was not stopped cleanly: $(cat "$work/started/devserver.log")"
! "$probe" "$port" || fail "the server it started still answers on $port after the game ended"

# A server already running: the command runs beside it, and it outlives the command.
"$devserver" --port 0 --data-dir "$work/own" >"$work/own.log" 2>&1 &
own=$!
for _ in $(seq 100); do
  grep -q "listening on" "$work/own.log" && break
  kill -0 "$own" 2>/dev/null || break
  sleep 0.1
done
own_port=$(sed -n 's|.*listening on wss://[^ ]*:\([0-9][0-9]*\)/.*|\1|p' "$work/own.log")
[ -n "$own_port" ] || fail "the test's own server did not start: $(cat "$work/own.log")"
# shellcheck disable=SC2016 # the inner shell expands it
"$with" "$devserver" "$own_port" "$work/second" bash -c 'touch "$1"' _ "$work/ran" \
  || fail "the command failed beside the running server"
[ -e "$work/ran" ] || fail "the command did not run beside the running server"
[ ! -e "$work/second" ] || fail "a second server was started beside the running one"
"$probe" "$own_port" || fail "the server that was already running was stopped"
echo "ok"
