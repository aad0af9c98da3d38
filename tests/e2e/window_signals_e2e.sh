#!/usr/bin/env bash
# The real program, stopped by SIGTERM, SIGINT or SIGHUP while it saves a
# GIF (by its shortcut, through the file dialog), leaves neither the GIF
# nor its temporary file, and ends as the signal ends it:
#   window_signals_e2e.sh PATH/TO/kieselteich
# Needs Xvfb and xdotool.
set -euo pipefail
source "$(dirname "$0")/../lib/xvfb_program.sh"
kt_start_xvfb

# Pressed as a user presses them, into the focused window: after Ctrl+G
# sent to the window by XSendEvent, the first "g" typed into the dialog was
# now and then lost, and the GIF saved as "bi.gif".
key() {
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key "$1"
}

for signal in TERM INT HUP; do
  folder="$work/$signal"
  mkdir "$folder"
  kt_start_program "$1"
  # A few seconds of running water recorded: a GIF that takes a while to write.
  xdotool mousemove $((X + 8 + 256)) $((FACE_Y + 11 + 256)) click 1
  key ctrl+r
  sleep 8
  key ctrl+r
  key ctrl+g
  dialog=""
  for _ in $(seq 200); do
    dialog=$(xdotool search --onlyvisible --name 'GIF speichern' 2>/dev/null | head -n1 || true)
    [[ -n "$dialog" ]] && break
    sleep 0.05
  done
  [[ -n "$dialog" ]] || fail "no dialog titled 'GIF speichern' appeared"
  sleep 0.3
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key ctrl+a
  xdotool type "$folder/big.gif"
  xdotool key Return

  # The signal comes while the temporary file grows beside the GIF's name.
  temporary=""
  for _ in $(seq 3000); do
    temporary=$(find "$folder" -name '.big.gif.*' | head -n1)
    [[ -n "$temporary" ]] && break
    sleep 0.01
  done
  [[ -n "$temporary" ]] || fail "SIG$signal: no temporary file appeared: $(ls -A "$folder")"
  kill -s "$signal" "$program_pid"
  status=0
  wait "$program_pid" || status=$?
  expected=$((128 + $(kill -l "$signal")))
  [[ $status == "$expected" ]] || fail "SIG$signal: the program ended with status $status, not $expected"
  left=$(ls -A "$folder")
  [[ -z "$left" ]] || fail "SIG$signal left: $left"
  echo "SIG$signal during a save: ended with status $status, nothing left"
done
echo "window signals end-to-end: all checks passed"
