#!/usr/bin/env bash
# Per-core figures of the game server, all traffic on 127.0.0.1, on SQLite and on PostgreSQL
# (a throw-away cluster that flushes every commit, as in production).
#
#   bench/server-core.sh [runs] [build-dir]   (default 3 runs, build/release, built first)
#   CASES="new crowd" KINDS=postgresql bench/server-core.sh   only those cases, that store
#
# Cases, each from an empty store:
#   new     one instance, --threads 1, pinned to core 2 with its store threads; 7,200 new players
#           arriving at 1,200/s (TLS connection, register, log in, reload)
#   logins  the same instance; 3,000 players reconnecting every ~1 s (connection, user_auth,
#           user_reload), so about 3,000 logins/s offered
#   resumed as logins, each returning player resuming its TLS session (when the load generator
#           can: --resume)
#   crowd   three instances, 2 network threads each, sharing cores 0-4; 10,000 new players
#           arriving within 1 s
# The load generator runs on cores 5-10 and PostgreSQL on cores 11-14. Each run prints the
# load average: the machine may be shared. Medians of the runs at the end, every run above.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${2:-}

ulimit -n "$(ulimit -Hn)"
if [ "$(ulimit -n)" -lt 16000 ]; then
  echo "server-core: needs at least 16000 open files (ulimit -n is $(ulimit -n))" >&2
  exit 1
fi
if [ "$(nproc)" -lt 15 ]; then
  echo "server-core: the core layout needs 15 cores ($(nproc) here)" >&2
  exit 1
fi
if [ -z "$build" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target fivefold-devserver fivefold-loadtest >/dev/null
  build=build/release
fi
server=$build/tools/devserver/fivefold-devserver
loadtest=$build/tools/loadtest/fivefold-loadtest

work=$(mktemp -d /tmp/fivefold-core-XXXXXX)
pg=$(mktemp -u /tmp/fivefold-pg-XXXXXX)
pids=()
# shellcheck disable=SC2317 # run by the EXIT trap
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

# start_servers STORE THREADS CORES...: one instance per entry, pinned to those cores.
start_servers() {
  local store=$1 threads=$2
  shift 2
  pids=()
  ports=()
  for core in "$@"; do
    local port log="$work/server-${#pids[@]}.log"
    port=$(free_port)
    : >"$log"
    taskset -c "$core" "$server" --port "$port" --data-dir "$work/data" --store "$store" --quiet \
      --counters-s 0 --threads "$threads" >>"$log" 2>&1 &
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

fresh_store() {
  if [ "$1" = postgresql ]; then
    scripts/scratch-postgres remove "$pg" >/dev/null 2>&1 || true
    SCRATCH_POSTGRES_DURABLE=1 taskset -c 11-14 scripts/scratch-postgres start "$pg"
  else
    rm -f "$work"/users.sqlite3*
    echo "sqlite:$work/users.sqlite3"
  fi
}

cases=" ${CASES:-new logins resumed crowd} "

# run_case KIND NAME THREADS "CORES..." LOADTEST-OPTIONS...
run_case() {
  local kind=$1 name=$2 threads=$3 cores=$4
  shift 4
  if [[ "$cases" != *" $name "* ]]; then return; fi
  local store
  store=$(fresh_store "$kind")
  # shellcheck disable=SC2086
  start_servers "$store" "$threads" $cores
  local out="$work/$kind-$name.txt"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg)" >"$out"
  if ! taskset -c 5-10 "$loadtest" --ports "$(IFS=,; echo "${ports[*]}")" --ca "$work/data/ca.pem" \
    --store "$store" "$@" >>"$out" 2>&1; then
    echo "  ($kind $name: the load generator reported errors)" >>"$out"
  fi
  stop_servers
  echo "--- $kind $name, run $run"
  cat "$out"
  cat "$out" >>"$work/all-$kind-$name.txt"
}

resume=no
if "$loadtest" --help 2>&1 | grep -q -- --resume; then resume=yes; fi
echo "server-core: $runs runs per case, $server, $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
for run in $(seq "$runs"); do
  for kind in ${KINDS:-sqlite postgresql}; do
    run_case "$kind" new 1 2 --players 7200 --connect-rate 1200 --mode idle --duration 10 --hold-s 0
    run_case "$kind" logins 1 2 --players 3000 --connect-rate 1000 --mode reconnect --reconnect-ms 1000 --duration 12
    if [ "$resume" = yes ]; then
      run_case "$kind" resumed 1 2 --players 3000 --connect-rate 1000 --mode reconnect --reconnect-ms 1000 \
        --duration 12 --resume
    fi
    run_case "$kind" crowd 2 "0-4 0-4 0-4" --players 10000 --connect-rate 10000 --mode idle --duration 20 --hold-s 0
  done
done

median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print "-"; else print a[int((NR+1)/2)]}'; }
field() { # file request field
  grep "^  $2:" "$1" | sed -E "s/.*$3 ([0-9.]+).*/\1/" | median
}
rate() { # file request
  grep "^  $2:" "$1" | sed -E 's/.*\(([0-9.]+)\/s\).*/\1/' | median
}
echo
echo "== medians of $runs runs =="
for kind in ${KINDS:-sqlite postgresql}; do
  f="$work/all-$kind-new.txt"
  [ -f "$f" ] && echo "$kind new players: $(rate "$f" user_register)/s; p99 connect $(field "$f" connect p99)," \
    "register $(field "$f" user_register p99), auth $(field "$f" user_auth p99), reload $(field "$f" user_reload p99) ms;" \
    "errors in $(grep -c 'reported errors' "$f" || true) runs"
  f="$work/all-$kind-logins.txt"
  [ -f "$f" ] && echo "$kind logins: $(rate "$f" user_auth)/s; p99 connect $(field "$f" connect p99), auth $(field "$f" user_auth p99)," \
    "reload $(field "$f" user_reload p99) ms; errors in $(grep -c 'reported errors' "$f" || true) runs"
  if [ "$resume" = yes ]; then
    f="$work/all-$kind-resumed.txt"
    [ -f "$f" ] && echo "$kind logins, sessions resumed: $(rate "$f" user_auth)/s; p99 connect $(field "$f" connect p99), auth $(field "$f" user_auth p99)," \
      "reload $(field "$f" user_reload p99) ms; errors in $(grep -c 'reported errors' "$f" || true) runs"
  fi
  f="$work/all-$kind-crowd.txt"
  [ -f "$f" ] && echo "$kind crowd of 10,000 at three instances: p99 connect $(field "$f" connect p99), register $(field "$f" user_register p99)," \
    "auth $(field "$f" user_auth p99), reload $(field "$f" user_reload p99) ms; errors in $(grep -c 'reported errors' "$f" || true) runs;" \
    "store exact in $(grep -c 'each registered player once' "$f" || true) of $runs"
done
exit 0
