#!/usr/bin/env bash
# Load figures of the game server on this machine, all traffic on 127.0.0.1, on SQLite (one
# file) and on PostgreSQL (a throw-away cluster that flushes every commit, as in production).
#
#   bench/server-load.sh [runs] [build-dir] [before-build-dir]
#       default 3 runs of each case, build/release (built first); with a second build folder
#       every case runs on both, in alternating order, and each is reported beside the other
#   CASES="new crowd" KINDS=postgresql bench/server-load.sh    only those cases, that store
#
# Per core (the default cases), each from an empty store:
#   new      one instance, --threads 1, pinned to core 2 with its store threads; 7,200 new
#            players arriving at 1,200/s (TLS connection, register, log in, reload)
#   logins   the same instance; 3,000 players reconnecting every ~1 s (connection, user_auth,
#            user_reload), so about 3,000 logins/s offered
#   resumed  as logins, each returning player resuming its TLS session (--resume)
#   crowd    three instances, 2 network threads and 16 store connections each (bigger commit
#            groups), sharing cores 0-4; 10,000 new players arriving within 1 s
# Two instances on one store, unpinned (CASES="register idle reconnect"):
#   register 4,000 new players arriving at 1,000/s
#   idle     5,000 idle connections per instance, with the memory each costs
#   reconnect 1,000 players reconnecting every ~3 s
# The load generator runs on cores 5-10 and PostgreSQL on cores 11-14. Each run prints the
# load average: the machine may be shared. The load generator checks after each run that the
# store holds exactly the registered players, each once. Every run is given, then the medians.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${2:-}
before=${3:-}
cases=" ${CASES:-new logins resumed crowd} "
kinds=${KINDS:-sqlite postgresql}

# 10,000 client sockets plus the servers' own.
ulimit -n "$(ulimit -Hn)"
if [ "$(ulimit -n)" -lt 16000 ]; then
  echo "server-load: needs at least 16000 open files (ulimit -n is $(ulimit -n))" >&2
  exit 1
fi
if [ "$(nproc)" -lt 15 ]; then
  echo "server-load: the core layout needs 15 cores ($(nproc) here)" >&2
  exit 1
fi
if [ -z "$build" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target fivefold-devserver fivefold-loadtest >/dev/null
  build=build/release
fi
# One load generator for every build compared: the newest one.
loadtest=$build/tools/loadtest/fivefold-loadtest
builds=(after)
declare -A server_of=([after]=$build/tools/devserver/fivefold-devserver)
if [ -n "$before" ]; then
  builds=(before after)
  server_of[before]=$before/tools/devserver/fivefold-devserver
fi
for b in "${builds[@]}"; do
  [ -x "${server_of[$b]}" ] || {
    echo "server-load: no server at ${server_of[$b]}" >&2
    exit 1
  }
done

work=$(mktemp -d /tmp/fivefold-load-XXXXXX)
# The cluster lives outside the private work folder: its owner may be another user.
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

# start_servers SERVER STORE "CORES..." OPTIONS...: one instance per entry of CORES, pinned
# there ("-": not pinned), all on one store and one data folder (one certificate).
start_servers() {
  local server=$1 store=$2 cores=$3
  shift 3
  pids=()
  ports=()
  # One after the other: the first run makes the certificate the others read.
  for core in $cores; do
    local port log="$work/server-${#pids[@]}.log" pin=()
    port=$(free_port)
    : >"$log"
    if [ "$core" != - ]; then pin=(taskset -c "$core"); fi
    "${pin[@]}" "$server" --port "$port" --data-dir "$work/data" --store "$store" --quiet \
      --counters-s 0 "$@" >>"$log" 2>&1 &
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
    SCRATCH_POSTGRES_DURABLE=1 taskset -c 11-14 scripts/scratch-postgres start "$pg"
  else
    rm -f "$work"/users.sqlite3*
    echo "sqlite:$work/users.sqlite3"
  fi
}

# run_case BUILD KIND NAME "CORES..." "SERVER-OPTIONS" LOADTEST-OPTIONS...
run_case() {
  local b=$1 kind=$2 name=$3 cores=$4 server_options=$5
  shift 5
  if [[ "$cases" != *" $name "* ]]; then return; fi
  local store out="$work/$b-$kind-$name.txt"
  store=$(fresh_store "$kind")
  # shellcheck disable=SC2086 # the options are words
  start_servers "${server_of[$b]}" "$store" "$cores" $server_options
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg)" >"$out"
  if ! taskset -c 5-10 "$loadtest" --ports "$(IFS=,; echo "${ports[*]}")" --ca "$work/data/ca.pem" \
    --store "$store" --pids "$(IFS=,; echo "${pids[*]}")" "$@" >>"$out" 2>&1; then
    echo "  (the load generator reported errors)" >>"$out"
  fi
  echo "load average after $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out"
  stop_servers
  echo "--- $b: $kind $name, run $run"
  cat "$out"
  cat "$out" >>"$work/all-$b-$kind-$name.txt"
  sleep 2
}

run_all() {
  local b=$1 kind=$2
  run_case "$b" "$kind" new 2 "--threads 1" --players 7200 --connect-rate 1200 --mode idle --duration 10 --hold-s 0
  run_case "$b" "$kind" logins 2 "--threads 1" --players 3000 --connect-rate 1000 --mode reconnect \
    --reconnect-ms 1000 --duration 12
  run_case "$b" "$kind" resumed 2 "--threads 1" --players 3000 --connect-rate 1000 --mode reconnect \
    --reconnect-ms 1000 --duration 12 --resume
  run_case "$b" "$kind" crowd "0-4 0-4 0-4" "--threads 2 --store-connections 16" --players 10000 --connect-rate 10000 --mode idle \
    --duration 20 --hold-s 0
  run_case "$b" "$kind" register "- -" "--threads 2 --store-connections 8" --players 4000 --connect-rate 1000 \
    --mode idle --duration 10 --hold-s 0
  run_case "$b" "$kind" idle "- -" "--threads 2 --store-connections 8" --players 10000 --connect-rate 1000 \
    --mode idle --duration 25 --hold-s 3
  run_case "$b" "$kind" reconnect "- -" "--threads 2 --store-connections 8" --players 1000 --connect-rate 1000 \
    --mode reconnect --reconnect-ms 3000 --duration 30
}

echo "server-load: $runs runs per case, ${builds[*]}: $(for b in "${builds[@]}"; do printf '%s ' "${server_of[$b]}"; done)"
echo "  $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'), cases:$cases"
for run in $(seq "$runs"); do
  for kind in $kinds; do
    # Before and after take turns going first.
    order=("${builds[@]}")
    if [ $((run % 2)) -eq 0 ] && [ "${#builds[@]}" -eq 2 ]; then order=(after before); fi
    for b in "${order[@]}"; do run_all "$b" "$kind"; done
  done
done

median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print "-"; else print a[int((NR+1)/2)]}'; }
# One run's report per record, each ended by a form feed; a report begins with its load average.
per_run() {
  awk '/^load average [0-9]/ && NR > 1 {printf "\f"} {print} END {printf "\f"}' "$1"
}
# value FILE-TEXT REQUEST FIELD: that figure of one run's report ("-" when absent).
value() {
  local v
  v=$(grep "^  $2:" <<<"$1" | head -1 | sed -nE "s/.*$3 ([0-9.]+).*/\1/p")
  echo "${v:--}"
}
rate() {
  local v
  v=$(grep "^  $2:" <<<"$1" | head -1 | sed -nE 's/.*\(([0-9.]+)\/s\).*/\1/p')
  echo "${v:--}"
}
# summary FILE REQUEST: one line per run, then the medians.
summary() {
  local f=$1 request=$2 lines=() rates=() p99s=() connects=() report
  while IFS= read -r -d $'\f' report; do
    [ -n "${report//[$'\n']/}" ] || continue
    local load r p99 connect auth reload errors exact
    load=$(sed -nE 's/^load average ([0-9.]+).*/\1/p' <<<"$report" | head -1)
    r=$(rate "$report" "$request")
    p99=$(value "$report" "$request" p99)
    connect=$(value "$report" connect p99)
    auth=$(value "$report" user_auth p99)
    reload=$(value "$report" user_reload p99)
    errors=$(grep -q 'errors: none' <<<"$report" && echo "no error" || echo "ERRORS")
    exact=$(grep -q 'each registered player once' <<<"$report" && echo "exact" || echo "NOT EXACT")
    lines+=("    $r/s; p99 user_register $(value "$report" user_register p99), user_auth $auth, user_reload $reload, connect $connect ms; $errors, store $exact (load $load)")
    rates+=("$r")
    p99s+=("$p99")
    connects+=("$connect")
  done < <(per_run "$f")
  printf '%s\n' "${lines[@]}"
  echo "    median: $(printf '%s\n' "${rates[@]}" | median)/s, p99 $request $(printf '%s\n' "${p99s[@]}" | median) ms, connect p99 $(printf '%s\n' "${connects[@]}" | median) ms"
}

echo
echo "== every run, then the median of $runs =="
for kind in $kinds; do
  for name in new logins resumed crowd register idle reconnect; do
    for b in "${builds[@]}"; do
      f="$work/all-$b-$kind-$name.txt"
      [ -f "$f" ] || continue
      case $name in
      logins | resumed | reconnect) request=user_auth ;;
      *) request=user_register ;;
      esac
      echo "$kind $name, $b ($request per second):"
      summary "$f" "$request"
      if [ "$name" = idle ]; then
        echo "    memory per connection (median over instances and runs):" \
          "$(grep 'memory of server' "$f" | sed -E 's/.* ([0-9.]+) KiB each/\1/' | median) KiB"
      fi
    done
  done
done
exit 0
