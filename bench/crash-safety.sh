#!/usr/bin/env bash
# Long runs of the safety harnesses, beyond what CI affords:
#   bench/crash-safety.sh [SECONDS]   the real game killed with SIGKILL at random moments for
#                                     SECONDS (default 1800); prints kills, completed visits,
#                                     temporary files the kills left and torn files (always 0)
#   FUZZ_SECONDS=3600 scripts/fuzz    every fuzz target for an hour each; prints executions
# Both build what they need (the dev preset here, the fuzz preset there).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
cmake --preset dev >/dev/null
cmake --build --preset dev --target fivefold tests_app
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy FIVEFOLD_ASSETS_DIR="$PWD/data" FIVEFOLD_KILL_SECONDS="$seconds" \
  build/dev/tests/tests_app --gtest_filter='CrashSafetyTest.KilledAtAnyMoment*'
