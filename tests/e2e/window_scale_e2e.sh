#!/usr/bin/env bash
# The real program on a screen scaled by 1.5 and by 2, in a real X server:
# the view shows every cell as exactly 3 x 3 and 4 x 4 screen pixels, the
# picture the runner writes with --scale 3 and 4. (Full screen needs a window
# manager, which Xvfb has not; the window tests try it on Qt's own platform.)
#   window_scale_e2e.sh PATH/TO/kieselteich PATH/TO/kieselteich-cli
# Needs Xvfb, xdotool and ImageMagick (import, compare).
set -euo pipefail
source "$(dirname "$0")/../lib/xvfb_program.sh"
program=$1
cli=$(realpath "$2")
KT_XVFB_SCREEN=2560x1600x24 kt_start_xvfb

# Whether the screen shows the runner's picture somewhere near (x, y): the
# view's first device pixel lies within a pixel of where the layout puts it.
shows_exactly() {
  local expected=$1 x=$2 y=$3 side=$4 dx dy
  import -window root "$work/screen.png"
  for dy in -1 0 1; do
    for dx in -1 0 1; do
      convert "$work/screen.png" -crop "${side}x${side}+$((x + dx))+$((y + dy))" +repage \
        "$work/view.png"
      if [[ "$(compare -metric AE "$work/view.png" "$expected" null: 2>&1 || true)" == 0 ]]; then
        return 0
      fi
    done
  done
  return 1
}

(cd "$work" && printf 'save-frame frame.png\n' >frame.txt &&
  "$cli" --scale 3 frame.txt && mv frame.png frame3.png &&
  "$cli" --scale 4 frame.txt && mv frame.png frame4.png)

for scale in 1.5 2; do
  cell=$(awk -v s="$scale" 'BEGIN { print 2 * s }')
  side=$((256 * cell))
  QT_SCALE_FACTOR=$scale kt_start_program "$program"
  sleep 0.5
  # The face's default height, scaled, is all of the window but the menus.
  face_y=$((Y + HEIGHT - $(awk -v s="$scale" -v h="$KT_FACE_HEIGHT" 'BEGIN { print int(h * s + 0.5) }')))
  view_x=$((X + $(awk -v s="$scale" 'BEGIN { print int(8 * s + 0.5) }')))
  view_y=$((face_y + $(awk -v s="$scale" 'BEGIN { print int(11 * s + 0.5) }')))
  shows_exactly "$work/frame$cell.png" "$view_x" "$view_y" "$side" ||
    fail "at scale $scale the view is not the runner's picture at --scale $cell"
  echo "scale $scale: every cell is ${cell} x ${cell} screen pixels"

  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
done
echo "window scale end-to-end: all checks passed"
