#!/usr/bin/env bash
# Drives the real program in Xvfb with random clicks, drags (also out of the
# view), spin editor buttons and arrow keys, the check box, the option buttons
# and the reset button, now and then resting on calm water after a reset (the
# window's timer sleeps, and the next action wakes it), sampling its resident
# memory every few seconds.
#   window_soak.sh PATH/TO/kieselteich [SECONDS] [SEED]   (defaults: 600 s, seed 1)
# Fails if the program dies or its memory grows beyond start-up noise.
set -euo pipefail
source "$(dirname "$0")/../lib/xvfb_program.sh"
seconds=${2:-600}
RANDOM=${3:-1}
growth_limit_kib=4096
kt_start_in_xvfb "$1"
pid=$program_pid

view() { echo $((X + 8 + RANDOM % 512)) $((FACE_Y + 11 + RANDOM % 512)); }
anywhere() { echo $((X - 60 + RANDOM % 640)) $((Y - 60 + RANDOM % 640)); }
control() { echo $((X + $1)) $((FACE_Y + $2)); }

act() {
  case $((RANDOM % 11)) in
    0 | 1) xdotool mousemove $(view) click $((1 + RANDOM % 3)) ;;
    2 | 3)
      local moves=(mousemove $(view) mousedown 1)
      for _ in $(seq $((1 + RANDOM % 6))); do moves+=(mousemove $(anywhere)); done
      xdotool "${moves[@]}" mouseup 1
      ;;
    4) # a spin editor's buttons: up or down, strength or damping
      xdotool mousemove $(control 664 $((17 + RANDOM % 2 * 32 + RANDOM % 2 * 10 + 5))) click 1 ;;
    5) xdotool mousemove $(control 630 $((RANDOM % 2 ? 27 : 59))) click 1 \
         key --repeat $((1 + RANDOM % 4)) $(((RANDOM % 2)) && echo Up || echo Down) ;;
    6) xdotool mousemove $(control 552 92) click 1 ;;
    7) xdotool mousemove $(control 552 $((120 + 20 * (RANDOM % 3)))) click 1 ;;
    8) xdotool mousemove $(control 600 260) click 1 ;;
    9) sleep 0.05 ;;
    10) xdotool mousemove $(control 600 260) click 1 sleep 0.5 ;;
  esac
}

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
samples=()
end=$((SECONDS + seconds))
next_sample=$SECONDS
while ((SECONDS < end)); do
  kill -0 "$pid" 2>/dev/null || fail "the program died; its output: $(cat "$work/program.log")"
  act 2>/dev/null || true
  if ((SECONDS >= next_sample)); then
    samples+=("$(rss)")
    next_sample=$((SECONDS + 3))
  fi
done
kill -0 "$pid" 2>/dev/null || fail "the program died; its output: $(cat "$work/program.log")"
samples+=("$(rss)")

# Start-up noise: the first fifth of the run (after the first sample) against the last fifth.
count=${#samples[@]}
fifth=$(((count + 4) / 5))
max_of() { printf '%s\n' "$@" | sort -n | tail -n1; }
early=$(max_of "${samples[@]:1:fifth}")
late=$(max_of "${samples[@]: -fifth}")
echo "resident memory (KiB), every 3 s: ${samples[*]}"
echo "early max ${early} KiB, late max ${late} KiB, growth $((late - early)) KiB over ${seconds} s"
((late - early <= growth_limit_kib)) || fail "memory grew by $((late - early)) KiB"
echo "window soak: 1 passed, 0 failed"
