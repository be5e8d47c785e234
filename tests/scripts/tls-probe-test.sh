#!/usr/bin/env bash
# The play command's probe of the development server: true on a listening server, false on
# a closed port, and no failed handshake in the server's log.
# Usage: tls-probe-test.sh SOURCE_DIR DEVSERVER
set -euo pipefail
source_dir="$1"
devserver="$2"
work="$(mktemp -d)"
server=""
# The server is waited for before its folder goes: it writes there until it ends.
trap 'if [ -n "$server" ]; then kill -9 "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

# Polls for PATTERN in the server's log while the server runs (generous bound: a hang, not a
# speed figure).
await_log() {
  local pattern="$1"
  for _ in $(seq 3000); do
    grep -q -- "$pattern" "$work/server.log" && return 0
    kill -0 "$server" 2>/dev/null || break
    sleep 0.01
  done
  grep -q -- "$pattern" "$work/server.log"
}

# Port 0: the kernel picks a free one, and the log says which.
"$devserver" --port 0 --data-dir "$work" --counters-s 0 >"$work/server.log" 2>&1 &
server=$!
await_log "listening on wss://127.0.0.1:[0-9]*/" || { echo "the development server did not start"; cat "$work/server.log"; exit 1; }
port=$(sed -n 's|.*listening on wss://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/server.log" | head -n 1)

"$source_dir/scripts/tls-probe" "$port" || { echo "the probe missed the listening server"; exit 1; }
# Done with the probe's connection once the counters show it closed.
closed=""
for _ in $(seq 3000); do
  kill -USR1 "$server"
  sleep 0.01
  if grep -q "counters: connections open 0, accepted 1" "$work/server.log"; then
    closed=yes
    break
  fi
done
[ -n "$closed" ] || { echo "the probe's connection never closed"; cat "$work/server.log"; exit 1; }
if grep -q "handshake failed" "$work/server.log"; then
  echo "the probe left a failed handshake in the server's log:"
  cat "$work/server.log"
  exit 1
fi
kill "$server"
wait "$server" 2>/dev/null || true
server=""
# Port 1: nothing listens there.
if "$source_dir/scripts/tls-probe" 1; then
  echo "the probe found a server on a closed port"
  exit 1
fi
echo "ok"
