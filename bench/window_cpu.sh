#!/usr/bin/env bash
# The window's whole-process CPU under Xvfb with waves running, from /proc:
#   window_cpu.sh PATH/TO/kieselteich [SECONDS]
# Prints the share of one core over SECONDS (default 10). Goal: at most 10%.
set -euo pipefail
program=$(realpath "$1")
seconds=${2:-10}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work"

"$program" >/dev/null 2>&1 &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Kieselteich$' 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  sleep 0.05
done
eval "$(xdotool getwindowgeometry --shell "$window")"

# A drop every second keeps the water moving.
(
  i=0
  while true; do
    xdotool mousemove $((X + 8 + 40 + (i * 173) % 430)) $((Y + 11 + 40 + (i * 97) % 430)) click 1
    i=$((i + 1))
    sleep 1
  done
) &
pids+=($!)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 2
start=$(cpu_ticks)
sleep "$seconds"
end=$(cpu_ticks)
hz=$(getconf CLK_TCK)
awk -v used=$((end - start)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "window CPU: %.1f%% of one core over %d s\n", 100 * used / hz / s, s }'
