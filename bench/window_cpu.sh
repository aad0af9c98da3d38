#!/usr/bin/env bash
# The window's whole-process CPU under Xvfb, from /proc:
#   window_cpu.sh PATH/TO/kieselteich [SECONDS] [waves|calm] [VIEW]
# Prints the share of one core over SECONDS (default 10), with the view VIEW
# pixels wide: 512 (the default size) or 1024 (the window enlarged until
# every cell is 4 x 4 pixels).
#   waves (the default): a drop every second keeps the water moving. Goal: at most 10%.
#   calm: a drop, a second of waves, the reset button, then no input at all:
#         the calm water should cost next to nothing. Goal: under 1%.
set -euo pipefail
source "$(dirname "$0")/../tests/lib/xvfb_program.sh"
seconds=${2:-10}
water=${3:-waves}
view=${4:-512}
[[ $water == waves || $water == calm ]] || fail "water is waves or calm, not $water"
[[ $view == 512 || $view == 1024 ]] || fail "the view is 512 or 1024 wide, not $view"
KT_XVFB_SCREEN=1600x1200x24 kt_start_in_xvfb "$1"
pid=$program_pid
# The drops' and the reset button's places, for the view's size.
cell=$((view / 256))
view_x=$X
view_y=$FACE_Y
reset_x=$((X + 544))
if [[ $view == 1024 ]]; then
  xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1210 $((1100 + FACE_Y - Y))
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Centred in the window: the view's left edge is where the picture begins.
  view_x=$((X + (WIDTH - (8 + 1024 + 24 + 150)) / 2))
  view_y=$((Y + (FACE_Y - Y) + (HEIGHT - (FACE_Y - Y) - (11 + 1024 + 50)) / 2))
  reset_x=$((view_x + 8 + 1024 + 24))
fi
drop() {
  xdotool mousemove $((view_x + 8 + (40 + ($1 * 173) % 430) * cell / 2)) \
    $((view_y + 11 + (40 + ($1 * 97) % 430) * cell / 2)) click 1
}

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
  xdotool mousemove $((reset_x + 60)) $((view_y + 248 + 12)) click 1
fi

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 2
start=$(cpu_ticks)
sleep "$seconds"
end=$(cpu_ticks)
hz=$(getconf CLK_TCK)
awk -v used=$((end - start)) -v hz="$hz" -v s="$seconds" -v w="$water" -v v="$view" \
  'BEGIN { printf "window CPU (%s, view %d px): %.2f%% of one core over %d s\n", w, v, 100 * used / hz / s, s }'
