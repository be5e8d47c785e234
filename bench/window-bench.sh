# shellcheck shell=bash
# Sourced by the benchmarks that time the game against the bare window of bench/baseline:
#   window_bench_setup <script name> "$@"
# Runs the script again under its own X display when there is none, silences audio, checks
# that both release programs are built, and sets $game, $baseline and $work (a scratch folder
# removed at exit).
window_bench_setup() {
  local name=$1
  shift
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
  fi
  export SDL_AUDIODRIVER=dummy
  game=$BUILD/fivefold
  baseline=$BUILD/bench/baseline/startup_baseline
  local program
  for program in "$game" "$baseline"; do
    if [ ! -x "$program" ]; then
      echo "$name: $program is missing; build the release preset first" >&2
      exit 1
    fi
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
