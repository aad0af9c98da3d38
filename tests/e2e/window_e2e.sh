#!/usr/bin/env bash
# Drives the real program in a real X server with real input events:
#   window_e2e.sh PATH/TO/kieselteich
# Needs Xvfb, xdotool and ImageMagick (import, convert, compare).
set -euo pipefail
source "$(dirname "$0")/../lib/xvfb_program.sh"
kt_start_in_xvfb "$1"
[[ "$WIDTH" == 694 && "$FACE_Y" -gt "$Y" ]] || fail "client area is ${WIDTH}x${HEIGHT}, not 694 wide under its menus"
echo "window $window at $X,$Y, ${WIDTH}x${HEIGHT}"
view_x=$((X + 8))
view_y=$((FACE_Y + 11))

# Screenshots of the 512 x 512 view only.
shoot() { import -window root -crop "512x512+${view_x}+${view_y}" +repage "$work/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
click() { xdotool mousemove "$1" "$2" click 1; }

sleep 0.3
shoot calm
click $((view_x + 256)) $((view_y + 256))
sleep 0.3
shoot waves
changed=$(differing calm waves)
echo "pixels changed by a click: $changed"
(( ${changed%%.*} > 1000 )) || fail "a click into the view made no waves"

# Plain background, then reset: the view shows the plain colour everywhere.
click $((X + 544 + 8)) $((FACE_Y + 84 + 8))
sleep 0.2
click $((X + 544 + 60)) $((FACE_Y + 248 + 12))
sleep 0.3
shoot plain
colours=$(convert "$work/plain.png" -format "%k" info:)
[[ "$colours" == 1 ]] || fail "after the reset the view shows $colours colours, not one"
[[ "$(pixel plain 10 10)" == "26,201,220" ]] || fail "plain colour is $(pixel plain 10 10)"

# The square obstacle: white inside, black edge, water outside.
click $((X + 544 + 8)) $((FACE_Y + 132 + 8))
sleep 0.3
shoot square
[[ "$(pixel square 240 240)" == "255,255,255" ]] || fail "square inside is $(pixel square 240 240)"
[[ "$(pixel square 200 200)" == "0,0,0" ]] || fail "square corner is $(pixel square 200 200)"
[[ "$(pixel square 311 311)" == "0,0,0" ]] || fail "square far corner is $(pixel square 311 311)"
[[ "$(pixel square 312 312)" == "26,201,220" ]] || fail "outside the square is $(pixel square 312 312)"

# The calm water sleeps; a click wakes it, and the waves run again.
click $((view_x + 100)) $((view_y + 400))
sleep 0.3
shoot woken
changed=$(differing square woken)
echo "pixels changed by a click on calm water: $changed"
(( ${changed%%.*} > 1000 )) || fail "a click into calm water made no waves"

# "Wände zeichnen": a drag draws a wall, white, over the water; the right
# button erases it again.
drag() {
  xdotool mousemove "$2" "$3" mousedown "$1"
  for ((step = 1; step <= 8; step++)); do
    xdotool mousemove $(($2 + ($4 - $2) * step / 8)) $(($3 + ($5 - $3) * step / 8))
  done
  xdotool mouseup "$1"
}
click $((X + 544 + 8)) $((FACE_Y + 588 + 8))
drag 1 $((view_x + 40)) $((view_y + 60)) $((view_x + 40)) $((view_y + 460))
sleep 0.3
shoot walls
[[ "$(pixel walls 40 260)" == "255,255,255" ]] || fail "the drawn wall is $(pixel walls 40 260)"
drag 3 $((view_x + 40)) $((view_y + 60)) $((view_x + 40)) $((view_y + 460))
sleep 0.3
shoot erased
[[ "$(pixel erased 40 260)" != "255,255,255" ]] || fail "the right button left the wall"

# Drawn again, the wall goes with Ctrl+Z ("Rückgängig") and comes back
# with Ctrl+Shift+Z.
drag 1 $((view_x + 40)) $((view_y + 60)) $((view_x + 40)) $((view_y + 460))
key() { xdotool key --window "$window" "$1"; }
key ctrl+z
sleep 0.3
shoot undone
[[ "$(pixel undone 40 260)" != "255,255,255" ]] || fail "Ctrl+Z left the wall"
key ctrl+shift+z
sleep 0.3
shoot redone
[[ "$(pixel redone 40 260)" == "255,255,255" ]] || fail "Ctrl+Shift+Z did not bring the wall back"

# F1: the help, in a window of its own.
key F1
help=""
for _ in $(seq 100); do
  help=$(xdotool search --onlyvisible --name '^Hilfe$' 2>/dev/null | head -n1 || true)
  [[ -n "$help" ]] && break
  sleep 0.05
done
[[ -n "$help" ]] || fail "F1 showed no window titled Hilfe"

kill -0 "$program_pid" || fail "the program is gone"
echo "window end-to-end: all checks passed"
