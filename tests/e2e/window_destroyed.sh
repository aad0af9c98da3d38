#!/usr/bin/env bash
# The real program ends, as when its window is closed, when another program
# destroys its window:
#   window_destroyed.sh PATH/TO/kieselteich
# Needs Xvfb and xdotool.
set -euo pipefail
source "$(dirname "$0")/../lib/xvfb_program.sh"
kt_start_in_xvfb "$1"
sleep 0.3
kill -0 "$program_pid" || fail "the program ended before its window was destroyed"
xdotool windowclose "$window"
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$program_pid" 2>/dev/null && fail "the program runs on without its window"
status=0
wait "$program_pid" || status=$?
[[ $status == 0 ]] || fail "the program ended with status $status: $(cat "$work/program.log")"
echo "window destroyed from outside: the program ended"
