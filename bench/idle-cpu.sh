#!/usr/bin/env bash
# Idle: CPU used by the fivefold window process over SECONDS seconds (default 10) while
# nothing changes on screen, as a percentage of one core. Needs an X display; without
# DISPLAY it starts its own under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/release}
SECONDS_MEASURED=${SECONDS_MEASURED:-10}
SETTLE=${SETTLE:-3}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
game=$BUILD/fivefold
if [ ! -x "$game" ]; then
  echo "idle-cpu.sh: $game is missing; build the release preset first" >&2
  exit 1
fi
work=$(mktemp -d)
"$game" --data-dir "$work/data" >"$work/log" 2>&1 &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# CPU time of every thread of the process, in nanoseconds.
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }

sleep "$SETTLE"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle-cpu.sh: fivefold ended early:" >&2
  cat "$work/log" >&2
  exit 1
fi
before=$(cpu_ns)
sleep "$SECONDS_MEASURED"
after=$(cpu_ns)
awk -v ns="$(( after - before ))" -v s="$SECONDS_MEASURED" 'BEGIN {
  printf "idle window: %.1f ms of CPU in %d s = %.3f %% of one core\n", ns / 1e6, s, 100 * ns / 1e9 / s
}'
