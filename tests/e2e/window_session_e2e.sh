#!/usr/bin/env bash
# The real program's session in a real X server: a scenario named on the
# command line plays, and "Szenario speichern …" (by its shortcut, through
# the file dialog) saves what the window did as a scenario.
# A picture named on the command line opens as a picture.
#   window_session_e2e.sh PATH/TO/kieselteich
# Needs Xvfb, xdotool and ImageMagick (import, convert).
set -euo pipefail
source "$(dirname "$0")/../lib/xvfb_program.sh"
printf 'background plain\nobstacle square\nstep 3\n' >"$work/opened.txt"
kt_start_in_xvfb "$1" "$work/opened.txt"
view_x=$((X + 8))
view_y=$((FACE_Y + 11))
pixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

sleep 0.5
import -window root -crop "512x512+${view_x}+${view_y}" +repage "$work/opened.png"
[[ "$(pixel opened 10 10)" == "26,201,220" ]] || fail "the opened scenario's background is $(pixel opened 10 10)"
[[ "$(pixel opened 240 240)" == "255,255,255" ]] || fail "the opened scenario's square is $(pixel opened 240 240)"

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
# As a user presses it (see window_signals_e2e.sh: a key sent by
# XSendEvent can cost the dialog the first letter of its kind).
xdotool key ctrl+s
dialog=""
for _ in $(seq 200); do
  dialog=$(xdotool search --onlyvisible --name 'Szenario speichern' 2>/dev/null | head -n1 || true)
  [[ -n "$dialog" ]] && break
  sleep 0.05
done
[[ -n "$dialog" ]] || fail "no dialog titled 'Szenario speichern' appeared"
sleep 0.3
# Typed as a user types, into the focused dialog: keys sent to a window id
# by XSendEvent fail when that id is not the dialog's final window.
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type "$work/saved.txt"
xdotool key Return
for _ in $(seq 200); do
  [[ -s "$work/saved.txt" ]] && break
  sleep 0.05
done
[[ -s "$work/saved.txt" ]] || fail "no scenario was saved"
echo "saved: $(tr '\n' '|' <"$work/saved.txt")"
grep -qzP '^strength 20\ndamping 2\nbackground textured\nobstacle none\nbackground plain\nobstacle square\nstep [0-9]+\n$' \
  "$work/saved.txt" || fail "the saved session is not the opened scenario and its ticks"

kill -0 "$program_pid" || fail "the program is gone"

# A picture named on the command line lies under the water, whatever its name.
kill "$program_pid"
convert -size 300x300 xc:'rgb(200,100,50)' "png:$work/photo.scenario"
kt_start_program "$1" "$work/photo.scenario"
view_y=$((FACE_Y + 11))
sleep 0.5
import -window root -crop "512x512+${view_x}+${view_y}" +repage "$work/photo.png"
[[ "$(pixel photo 10 10)" == "200,100,50" ]] || fail "the picture on the command line shows as $(pixel photo 10 10)"
echo "window session end-to-end: all checks passed"
