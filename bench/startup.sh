#!/usr/bin/env bash
# Start-up: process start to the first presented frame, for fivefold and for a bare SDL
# window with the same renderer settings (bench/baseline), in turns, median of RUNS runs.
# Needs an X display; without DISPLAY it starts its own under xvfb-run.
#   cmake --preset release && cmake --build --preset release && bench/startup.sh
# A first start opens the game screen under the tutorial; with --dashboard every run starts
# from a saved progress past the tutorial, so the dashboard is the first screen.
# The game opens its audio device before the first frame (the baseline opens none): on a
# machine without a sound card SDL_AUDIODRIVER=dummy leaves that out of the figure.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/release}
RUNS=${RUNS:-15}
first_screen="game + tutorial"
if [ "${1:-}" = "--dashboard" ]; then
  first_screen=dashboard
elif [ -n "${1:-}" ]; then
  echo "usage: bench/startup.sh [--dashboard]" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
game=$BUILD/fivefold
baseline=$BUILD/bench/baseline/startup_baseline
for program in "$game" "$baseline"; do
  if [ ! -x "$program" ]; then
    echo "startup.sh: $program is missing; build the release preset first" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo quit > "$work/quit.txt"

# Microseconds from just before the program starts to the frame it reports on standard error
# ("first-frame-presented <unix ns> content|empty").
measure() {
  local start line
  start=${EPOCHREALTIME/./}
  FIVEFOLD_FIRST_FRAME_LOG=1 "$@" >/dev/null 2>"$work/err" || true
  line=$(grep -m1 '^first-frame-presented ' "$work/err" || true)
  if [ -z "$line" ]; then
    echo "startup.sh: no first-frame line from $1:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  set -- $line
  echo "$(( $2 / 1000 - start )) $3"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

run_game() {
  if [ "$first_screen" = dashboard ]; then
    mkdir -p "$work/data/Data"
    printf '{"_wasTutorialShown":true,"_currentLevel":5,"_currentChapter":1,"_chapterProgress":4,"_coins":1250,"_intelligence":1462}' \
      > "$work/data/Data/GameplayData.qdat.dev"
  fi
  measure "$game" --script "$work/quit.txt" --data-dir "$work/data"
}

# One of each first, so that both start from a warm file cache.
measure "$baseline" >/dev/null
run_game >/dev/null
: > "$work/baseline"
: > "$work/game"
for _ in $(seq "$RUNS"); do
  measure "$baseline" >> "$work/baseline"
  run_game >> "$work/game"
done

base=$(cut -d' ' -f1 "$work/baseline" | median)
ours=$(cut -d' ' -f1 "$work/game" | median)
kind=$(cut -d' ' -f2 "$work/game" | sort | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
awk -v b="$base" -v g="$ours" -v n="$RUNS" -v k="$kind" -v s="$first_screen" 'BEGIN {
  printf "first presented frame (%s), median of %d runs\n", s, n
  printf "  baseline (bare SDL window, one rectangle, one label): %7.1f ms\n", b / 1000
  printf "  fivefold (%s frame):%*s%7.1f ms\n", k, 34 - length(k), "", g / 1000
  printf "  ratio: %.2f\n", g / b
}'
