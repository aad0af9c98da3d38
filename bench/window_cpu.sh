#!/usr/bin/env bash
# The window's whole-process CPU under Xvfb, from /proc:
#   window_cpu.sh PATH/TO/kieselteich [SECONDS] [waves|calm]
# Prints the share of one core over SECONDS (default 10).
#   waves (the default): a drop every second keeps the water moving. Goal: at most 10%.
#   calm: a drop, a second of waves, the reset button, then no input at all:
#         the calm water should cost next to nothing. Goal: under 1%.
set -euo pipefail
source "$(dirname "$0")/../tests/lib/xvfb_program.sh"
seconds=${2:-10}
water=${3:-waves}
[[ $water == waves || $water == calm ]] || fail "water is waves or calm, not $water"
kt_start_in_xvfb "$1"
pid=$program_pid
drop() { xdotool mousemove $((X + 8 + 40 + ($1 * 173) % 430)) $((Y + 11 + 40 + ($1 * 97) % 430)) click 1; }

if [[ $water == waves ]]; then
  (
    i=0
    while true; do
      drop $i
      i=$((i + 1))
      sleep 1
    done
  ) &
  kt_pids+=($!)
else
  sleep 0.5
  drop 0
  sleep 1
  xdotool mousemove $((X + 544 + 60)) $((Y + 248 + 12)) click 1
fi

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 2
start=$(cpu_ticks)
sleep "$seconds"
end=$(cpu_ticks)
hz=$(getconf CLK_TCK)
awk -v used=$((end - start)) -v hz="$hz" -v s="$seconds" -v w="$water" \
  'BEGIN { printf "window CPU (%s): %.2f%% of one core over %d s\n", w, 100 * used / hz / s, s }'
