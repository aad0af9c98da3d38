#!/usr/bin/env bash
# The window's whole-process CPU under Xvfb with waves running, from /proc:
#   window_cpu.sh PATH/TO/kieselteich [SECONDS]
# Prints the share of one core over SECONDS (default 10). Goal: at most 10%.
set -euo pipefail
source "$(dirname "$0")/../tests/lib/xvfb_program.sh"
seconds=${2:-10}
kt_start_in_xvfb "$1"
pid=$program_pid

# A drop every second keeps the water moving.
(
  i=0
  while true; do
    xdotool mousemove $((X + 8 + 40 + (i * 173) % 430)) $((Y + 11 + 40 + (i * 97) % 430)) click 1
    i=$((i + 1))
    sleep 1
  done
) &
kt_pids+=($!)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 2
start=$(cpu_ticks)
sleep "$seconds"
end=$(cpu_ticks)
hz=$(getconf CLK_TCK)
awk -v used=$((end - start)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "window CPU: %.1f%% of one core over %d s\n", 100 * used / hz / s, s }'
