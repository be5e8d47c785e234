#!/usr/bin/env bash
# The play command's probe of the development server: true on a listening server, false on
# a closed port, and no failed handshake in the server's log.
# Usage: tls-probe-test.sh SOURCE_DIR DEVSERVER
set -euo pipefail
source_dir="$1"
devserver="$2"
work="$(mktemp -d)"
trap 'kill "$server" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

for _ in $(seq 20); do
  port=$((20000 + RANDOM % 20000))
  "$devserver" --port "$port" --data-dir "$work" >"$work/server.log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$work/server.log" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "listening on" "$work/server.log" && break
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
done
grep -q "listening on" "$work/server.log" || { echo "the development server did not start"; cat "$work/server.log"; exit 1; }

"$source_dir/scripts/tls-probe" "$port" || { echo "the probe missed the listening server"; exit 1; }
sleep 0.5
if grep -q "handshake failed" "$work/server.log"; then
  echo "the probe left a failed handshake in the server's log:"
  cat "$work/server.log"
  exit 1
fi
kill "$server"
wait "$server" 2>/dev/null || true
if "$source_dir/scripts/tls-probe" "$port"; then
  echo "the probe found a server on a closed port"
  exit 1
fi
echo "ok"
