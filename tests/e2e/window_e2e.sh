#!/usr/bin/env bash
# Drives the real program in a real X server with real input events:
#   window_e2e.sh PATH/TO/kieselteich
# Needs Xvfb, xdotool and ImageMagick (import, convert, compare).
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A private X server on a free display number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work"

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Kieselteich$' 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  sleep 0.05
done
[[ -n "$window" ]] || fail "no window titled Kieselteich appeared"
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ "$WIDTH" == 694 && "$HEIGHT" == 537 ]] || fail "client area is ${WIDTH}x${HEIGHT}, not 694x537"
echo "window $window at $X,$Y, ${WIDTH}x${HEIGHT}"
view_x=$((X + 8))
view_y=$((Y + 11))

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
click $((X + 544 + 8)) $((Y + 84 + 8))
sleep 0.2
click $((X + 544 + 60)) $((Y + 248 + 12))
sleep 0.3
shoot plain
colours=$(convert "$work/plain.png" -format "%k" info:)
[[ "$colours" == 1 ]] || fail "after the reset the view shows $colours colours, not one"
[[ "$(pixel plain 10 10)" == "26,201,220" ]] || fail "plain colour is $(pixel plain 10 10)"

# The square obstacle: white inside, black edge, water outside.
click $((X + 544 + 8)) $((Y + 132 + 8))
sleep 0.3
shoot square
[[ "$(pixel square 240 240)" == "255,255,255" ]] || fail "square inside is $(pixel square 240 240)"
[[ "$(pixel square 200 200)" == "0,0,0" ]] || fail "square corner is $(pixel square 200 200)"
[[ "$(pixel square 311 311)" == "0,0,0" ]] || fail "square far corner is $(pixel square 311 311)"
[[ "$(pixel square 312 312)" == "26,201,220" ]] || fail "outside the square is $(pixel square 312 312)"

kill -0 "$program_pid" || fail "the program is gone"
echo "window end-to-end: all checks passed"
