#!/usr/bin/env bash
# Machines dying under a steady stream of players: on a scratch cluster (scripts/scratch-cluster),
# kill -9 the PostgreSQL primary's Patroni and PostgreSQL, then one game server instance, then
# the etcd leader; then drain the other instance with SIGTERM. Players (fivefold-loadtest
# --retry) ride out dropped connections and server_busy answers as the game does; any other
# error, an answer later than the game's 4 s, an answered registration missing from the store
# or a player that cannot log in afterwards fails the test.
#
#   cluster-faults.sh SOURCE_DIR SERVER LOADTEST
#
# Exit code 77 (skipped): etcd, Patroni, PostgreSQL 15 or haproxy is not installed.
set -euo pipefail
source_dir=$1
server=$2
loadtest=$3
cluster_script=$source_dir/scripts/scratch-cluster

# The cluster lives outside the test's own folder: its processes belong to other users.
dir=$(mktemp -u /tmp/fivefold-cluster-XXXXXX)
work=$(mktemp -d /tmp/fivefold-faults-XXXXXX)
load_pid=""
cleanup() {
  if [ -n "$load_pid" ]; then
    kill -KILL "$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
  fi
  "$cluster_script" remove "$dir" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  for log in "$dir"/server-*.log; do
    [ -f "$log" ] && { echo "--- $log (last lines)" >&2; tail -15 "$log" >&2; }
  done
  [ -f "$dir/haproxy/log" ] && { echo "--- haproxy" >&2; tail -15 "$dir/haproxy/log" >&2; }
  [ -f "$work/load.txt" ] && { echo "--- load generator" >&2; cat "$work/load.txt" >&2; }
  exit 1
}

# await SECONDS COMMAND...: polls until it holds; a hang, not a speed figure, once over.
await() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A drain notice far beyond the test: the test ends it with a second SIGTERM once haproxy has
# taken the instance out.
set +e
"$cluster_script" start "$dir" "$server" --quiet --counters-s 0 --drain-notice-s 600 >"$work/start.txt" 2>&1
code=$?
set -e
if [ $code -eq 77 ]; then
  echo "skipped: $(cat "$work/start.txt")"
  exit 77
fi
[ $code -eq 0 ] || { cat "$work/start.txt" >&2; fail "the cluster did not start"; }
# shellcheck disable=SC1091
. "$dir/cluster.env"
export PGPASSFILE

users() { psql "$STORE" -XAtc "SELECT count(*) FROM users" 2>/dev/null; }
more_users_than() { local n; n=$(users) && [ "$n" -gt "$1" ]; }
# Registrations go on: the store holds 15 more users than now.
await_progress() {
  local now
  now=$(users) || now=0
  await 60 more_users_than $((now + 15)) || fail "no registrations after $1"
}
backend_is() { "$cluster_script" backends "$dir" | grep -qx "$1 $2"; }
primary_is_not() { local p; p=$("$cluster_script" primary "$dir") && [ "$p" != "$1" ]; }
leader_is_not() { local l; l=$("$cluster_script" etcd-leader "$dir") && [ "$l" != "$1" ]; }
now_s() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now_s)" 'BEGIN { printf "%.1f", b - a }'; }

# New players at 10 a second, each logging in again every ~5 s, until told to stop.
"$loadtest" --ports "$FRONT_PORT" --ca "$CA" --store "$STORE" --players 50000 --connect-rate 10 \
  --mode reconnect --reconnect-ms 5000 --duration 600 --threads 2 --retry --final-login \
  >"$work/load.txt" 2>&1 &
load_pid=$!
await 60 more_users_than 30 || fail "no registrations at the start"

# 1. The primary's machine: Patroni and PostgreSQL at once.
old=$("$cluster_script" primary "$dir") || fail "no primary"
start=$(now_s)
kill -KILL "$(head -1 "$dir/$old/pid")" "$(head -1 "$dir/$old/data/postmaster.pid")"
await 90 primary_is_not "$old" || fail "no new primary after $old was killed"
no_primary=$(seconds_since "$start")
new=$("$cluster_script" primary "$dir")
echo "primary $old killed: $new primary after $no_primary s"
await_progress "the failover"

# 2. One game server instance.
kill -KILL "$(cat "$dir/a/pid")"
start=$(now_s)
await 30 backend_is a DOWN || fail "haproxy keeps the dead instance"
echo "instance a killed: out of haproxy's rotation after $(seconds_since "$start") s"
await_progress "instance a was killed"

# 3. The etcd leader.
leader=$("$cluster_script" etcd-leader "$dir") || fail "no etcd leader"
kill -KILL "$(cat "$dir/$leader/pid")"
start=$(now_s)
await 30 leader_is_not "$leader" || fail "no new etcd leader after $leader was killed"
echo "etcd leader $leader killed: $("$cluster_script" etcd-leader "$dir") leads after $(seconds_since "$start") s"
# Patroni may step down while its etcd member is gone; a primary must be back within ttl.
await 60 "$cluster_script" primary "$dir" || fail "no primary after the etcd leader was killed"
await_progress "the etcd leader was killed"

# 4. A drain: instance a comes back, b is stopped with SIGTERM. haproxy must take b out while
# b still serves; only then does b close its connections.
"$cluster_script" server "$dir" a || fail "instance a did not start again"
await 30 backend_is a UP || fail "haproxy does not take instance a back"
b=$(cat "$dir/b/pid")
kill -TERM "$b"
await 30 backend_is b DOWN || fail "haproxy keeps the draining instance"
kill -0 "$b" 2>/dev/null || fail "instance b ended before haproxy took it out"
if grep -Eq "draining [0-9]+ connections" "$dir/server-b.log"; then
  fail "instance b closed its connections before haproxy took it out"
fi
kill -TERM "$b"
await 30 bash -c "! kill -0 $b" || fail "instance b did not end"
grep -q "\[DevServer\] drained" "$dir/server-b.log" || fail "instance b did not drain"
echo "instance b drained: out of haproxy's rotation first, then its players closed with 1001"
await_progress "instance b drained"

# The end: every player that began logs in once more, and the store is checked.
kill -TERM "$load_pid"
set +e
wait "$load_pid"
code=$?
set -e
load_pid=""
cat "$work/load.txt"
busy=$(awk '/^  server_busy:/ { print $2 }' "$work/load.txt")
echo "figures: no primary for $no_primary s; ${busy:-0} server_busy answers"
[ $code -eq 0 ] || fail "the players met errors or the store check did not hold"
