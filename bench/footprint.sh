#!/usr/bin/env bash
# Footprint: peak resident memory and shared libraries mapped, of the game on a first start
# with one level played in the real window (tutorial closed, the level's word typed and
# submitted, the result screen shown), beside the bare SDL window of bench/baseline held
# open for a second; and the size of both programs. Sampled from /proc every 20 ms: the peak is
# the highest of the kernel's high-water marks read (the kernel records its mark only as memory
# is unmapped, so a reading taken as the program tears down may show less than it had).
# Needs an X display; without DISPLAY it starts its own.
#   cmake --preset release && cmake --build --preset release && bench/footprint.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/release}
. bench/window-bench.sh
window_bench_setup footprint.sh "$@"
word=$(sed -n 1p data/LevelsDatabase/English.txt | tr -d '\r' | tr '[:lower:]' '[:upper:]')
cat > "$work/level.txt" <<SCRIPT
wait 1.5
click CloseTutorialScreenButton
wait 1
type $word
key Return
wait 5
quit
SCRIPT

# Prints "<peak RSS in KiB> <libraries mapped>" of the command: the highest peak read, and
# the libraries of the last sample.
sample() {
  "$@" >/dev/null 2>&1 &
  local pid=$! peak=0 libs=0 p l
  while kill -0 "$pid" 2>/dev/null; do
    p=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    l=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" 2>/dev/null | sort -u | wc -l || true)
    if [ -n "$p" ] && [ "${l:-0}" -gt 0 ]; then
      if [ "$p" -gt "$peak" ]; then
        peak=$p
      fi
      libs=$l
    fi
    sleep 0.02
  done
  wait "$pid" || true
  echo "$peak $libs"
}

read -r bpeak blibs < <(sample "$baseline" --hold 1)
read -r gpeak glibs < <(sample "$game" --script "$work/level.txt" --data-dir "$work/data")
bsize=$(stat -c %s "$baseline")
gsize=$(stat -c %s "$game")
awk -v bp="$bpeak" -v gp="$gpeak" -v bl="$blibs" -v gl="$glibs" -v bs="$bsize" -v gs="$gsize" 'BEGIN {
  printf "footprint: first start and one level played, against a bare SDL window\n"
  printf "                     baseline    fivefold    ratio\n"
  printf "  peak resident     %6.1f MiB  %6.1f MiB   %5.2f\n", bp / 1024, gp / 1024, gp / bp
  printf "  libraries mapped  %10d  %10d   %5.2f\n", bl, gl, gl / bl
  printf "  program size      %6.2f MiB  %6.2f MiB\n", bs / 1048576, gs / 1048576
}'
