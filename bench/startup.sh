#!/usr/bin/env bash
# Start-up: process start to the first presented frame that shows the intended screen (the
# game screen under the tutorial on a first start; with --dashboard every run starts from a
# saved progress past the tutorial, so the dashboard), against a bare SDL window with the
# same renderer settings (bench/baseline: clear, present, exit). The game names the open
# screens of each of its first presented frames; a frame that shows anything else does not
# count, and the frames presented before the stamped one are reported (a flash if any).
# Game and baseline run in pairs, alternating which goes first, with a pause between runs
# (an X client started right after another one exits pays more in SDL_Init); the figure is
# the median ratio of the pairs. Needs an X display; without DISPLAY it starts its own.
#   cmake --preset release && cmake --build --preset release && bench/startup.sh [--dashboard]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/release}
RUNS=${RUNS:-15}
PAUSE=${PAUSE:-0.15}
intended=GameScreen+TutorialScreen
if [ "${1:-}" = "--dashboard" ]; then
  intended=DashboardScreen
elif [ -n "${1:-}" ]; then
  echo "usage: bench/startup.sh [--dashboard]" >&2
  exit 2
fi
. bench/window-bench.sh
window_bench_setup startup.sh "$@"
# Long enough for a slow start to reach its intended screen; the stamp is taken before.
printf 'wait 1\nquit\n' > "$work/quit.txt"

# Prints "<microseconds from start to the stamped frame> <frames presented before it> <libs>"
# for the first presented frame described as $want.
measure() {
  local want=$1 start line before
  shift
  start=${EPOCHREALTIME/./}
  FIVEFOLD_FIRST_FRAME_LOG=1 "$@" >/dev/null 2>"$work/err" || true
  line=$(grep -m1 "^frame-presented [0-9]* $want " "$work/err" || true)
  if [ -z "$line" ]; then
    echo "startup.sh: no presented frame showing $want from $1:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  before=$(grep '^frame-presented ' "$work/err" | grep -n -m1 " $want " | cut -d: -f1)
  # shellcheck disable=SC2086 # the line splits into its fields
  set -- $line
  echo "$(( $2 / 1000 - start )) $(( before - 1 )) ${4#libs=}"
}

run_game() {
  rm -rf "$work/data"
  if [ "$intended" = DashboardScreen ]; then
    mkdir -p "$work/data/Data"
    printf '{"_wasTutorialShown":true,"_currentLevel":5,"_currentChapter":1,"_chapterProgress":4,"_coins":1250,"_intelligence":1462}' \
      > "$work/data/Data/GameplayData.qdat.dev"
  fi
  measure "$intended" "$game" --script "$work/quit.txt" --data-dir "$work/data"
}
run_baseline() {
  measure bare "$baseline"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One of each first, so that both start from a warm file cache.
run_baseline >/dev/null
sleep "$PAUSE"
run_game >/dev/null
: > "$work/pairs"
for i in $(seq "$RUNS"); do
  sleep "$PAUSE"
  if (( i % 2 )); then
    b=$(run_baseline); sleep "$PAUSE"; g=$(run_game)
  else
    g=$(run_game); sleep "$PAUSE"; b=$(run_baseline)
  fi
  echo "$b $g" >> "$work/pairs"
done
if [ -n "${RAW:-}" ]; then
  cp "$work/pairs" "$RAW"
fi

# pairs: baseline-us baseline-before baseline-libs game-us game-before game-libs
base=$(awk '{ print $1 }' "$work/pairs" | median)
ours=$(awk '{ print $4 }' "$work/pairs" | median)
ratio=$(awk '{ print $4 / $1 }' "$work/pairs" | median)
flash=$(awk '{ print $5 }' "$work/pairs" | median)
blibs=$(awk '{ print $3 }' "$work/pairs" | median)
glibs=$(awk '{ print $6 }' "$work/pairs" | median)
awk -v b="$base" -v g="$ours" -v r="$ratio" -v n="$RUNS" -v s="$intended" -v f="$flash" -v bl="$blibs" -v gl="$glibs" 'BEGIN {
  printf "first presented frame showing %s, %d alternating pairs (medians)\n", s, n
  printf "  baseline (bare SDL window, clear and present): %7.1f ms  %3d libraries mapped\n", b / 1000, bl
  printf "  fivefold:                                      %7.1f ms  %3d libraries mapped\n", g / 1000, gl
  printf "  ratio of the pairs: %.2f\n", r
  printf "  frames presented before it: %d%s\n", f, (f > 0 ? " (they show something else: a flash)" : "")
}'
