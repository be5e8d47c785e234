#!/usr/bin/env bash
# Load figures of the game server on this machine, all traffic on 127.0.0.1: two server
# instances sharing one store, PostgreSQL (a throw-away cluster) and SQLite (one file) in turn.
#
#   bench/server-load.sh [runs]     (default 3 runs of each case; the median is what counts)
#
# Cases: registrations of 4,000 new players arriving at 1,000 per second; 5,000 idle connections per instance with the
# memory each costs; 1,000 players reconnecting every ~3 s (authentication and reload each time).
# Every run starts from an empty store, and the load generator checks afterwards that the
# store holds exactly the registered players.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}

# 10,000 client sockets plus 5,000 per server.
ulimit -n "$(ulimit -Hn)"
if [ "$(ulimit -n)" -lt 16000 ]; then
  echo "server-load: needs at least 16000 open files (ulimit -n is $(ulimit -n))" >&2
  exit 1
fi

cmake --preset release >/dev/null
cmake --build --preset release --target fivefold-devserver fivefold-loadtest >/dev/null
server=build/release/tools/devserver/fivefold-devserver
loadtest=build/release/tools/loadtest/fivefold-loadtest

work=$(mktemp -d /tmp/fivefold-load-XXXXXX)
# The cluster lives outside the private work folder: its owner may be another user.
pg=$(mktemp -u /tmp/fivefold-pg-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  scripts/scratch-postgres remove "$pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# start_servers STORE: two instances on one store, sharing the data folder (one certificate).
start_servers() {
  local store=$1
  pids=()
  ports=()
  # One after the other: the first run makes the certificate the second one reads.
  for i in 1 2; do
    local port log="$work/server-$i.log"
    port=$(free_port)
    : >"$log"
    "$server" --port "$port" --data-dir "$work/data" --store "$store" --quiet --counters-s 0 \
      --threads 2 --store-connections 8 >>"$log" 2>&1 &
    pids+=($!)
    ports+=("$port")
    for _ in $(seq 100); do
      if grep -q "listening on" "$log"; then break; fi
      sleep 0.1
    done
  done
}
stop_servers() {
  for pid in "${pids[@]}"; do kill -TERM "$pid"; done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  pids=()
}

# fresh_store KIND: an empty store; prints its text.
fresh_store() {
  if [ "$1" = postgresql ]; then
    scripts/scratch-postgres remove "$pg" >/dev/null 2>&1 || true
    scripts/scratch-postgres start "$pg"
  else
    rm -f "$work"/users.sqlite3*
    echo "sqlite:$work/users.sqlite3"
  fi
}

run_case() {
  local kind=$1 name=$2
  shift 2
  local store
  store=$(fresh_store "$kind")
  start_servers "$store"
  local ports_list="${ports[0]},${ports[1]}"
  local out="$work/$kind-$name.txt"
  if ! "$loadtest" --ports "$ports_list" --ca "$work/data/ca.pem" --store "$store" \
    --pids "${pids[0]},${pids[1]}" "$@" >"$out" 2>&1; then
    echo "  ($kind $name: the load generator reported errors)" >&2
  fi
  stop_servers
  cat "$out" >>"$work/all-$kind-$name.txt"
  sleep 2
}

echo "server-load: $runs runs per case, $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
for run in $(seq "$runs"); do
  # Alternate which store goes first.
  if [ $((run % 2)) -eq 1 ]; then order="postgresql sqlite"; else order="sqlite postgresql"; fi
  for kind in $order; do
    run_case "$kind" register --players 4000 --connect-rate 1000 --mode idle --duration 10 --hold-s 0
    run_case "$kind" idle --players 10000 --connect-rate 1000 --mode idle --duration 25 --hold-s 3
    run_case "$kind" reconnect --players 1000 --connect-rate 1000 --mode reconnect --reconnect-ms 3000 \
      --duration 30
  done
done

# Medians over the runs.
median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print "-"; else print a[int((NR+1)/2)]}'; }
field() { # file kind field-pattern
  grep "^  $2:" "$1" | sed -E "s/.*$3 ([0-9.]+).*/\1/"
}
for kind in postgresql sqlite; do
  echo
  echo "== $kind, two instances =="
  f="$work/all-$kind-register.txt"
  echo "registrations: $(grep -c '^  user_register' "$f") runs; per second (median) $(grep '^  user_register:' "$f" | sed -E 's/.*\(([0-9.]+)\/s\).*/\1/' | median)," \
    "p99 $(field "$f" user_register p99 | median) ms, max $(field "$f" user_register max | median) ms"
  echo "  errors: $(grep -c -v 'errors: none' <(grep 'errors:' "$f") ) runs with errors; store: $(grep -c 'each registered player once' "$f") of $runs runs exact"
  f="$work/all-$kind-idle.txt"
  echo "idle: $(grep 'memory of server' "$f" | sed -E 's/.* ([0-9.]+) KiB each/\1/' | median) KiB per connection (median over instances and runs);" \
    "$(grep 'memory of server' "$f" | head -2 | sed -E 's/.*: ([0-9]+) MiB before, ([0-9]+) MiB with about ([0-9]+) connections.*/\1 -> \2 MiB at \3/' | paste -sd';')"
  echo "  connect p99 $(field "$f" connect p99 | median) ms; errors in $(grep -c -v 'errors: none' <(grep 'errors:' "$f")) runs"
  f="$work/all-$kind-reconnect.txt"
  echo "reconnect: connections/s $(grep '^  connections:' "$f" | sed -E 's/.*\(([0-9.]+)\/s\).*/\1/' | median)," \
    "user_auth p50 $(field "$f" user_auth p50 | median) ms, p99 $(field "$f" user_auth p99 | median) ms, max $(field "$f" user_auth max | median) ms;" \
    "user_reload p99 $(field "$f" user_reload p99 | median) ms; connect p99 $(field "$f" connect p99 | median) ms"
  echo "  errors in $(grep -c -v 'errors: none' <(grep 'errors:' "$f")) runs; store exact in $(grep -c 'each registered player once' "$f") of $runs runs"
done
echo
echo "Last run's full reports:"
for f in "$work"/postgresql-*.txt "$work"/sqlite-*.txt; do
  echo "--- $(basename "$f" .txt)"
  cat "$f"
done
