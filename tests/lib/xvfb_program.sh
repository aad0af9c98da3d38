# Sourced by the scripts that drive the real program in Xvfb. After
#   kt_start_in_xvfb PATH/TO/kieselteich [ARGUMENT...]
# (or kt_start_xvfb, then kt_start_program with those arguments, as often
# as a script needs)
# the program runs in a private X server on a free display: $program_pid is
# its process, $window its window, X, Y, WIDTH and HEIGHT the window's place
# and client size, FACE_Y the top of the controls' face under the menus, and
# $work a scratch folder. KT_XVFB_SCREEN sets the screen (1024x768x24). Everything started here, and
# whatever is added to kt_pids, stops when the script exits.
# Needs Xvfb and xdotool.

work=$(mktemp -d)
kt_pids=()
kt_cleanup() {
  # Last started first, so that the X server outlives its clients.
  local i
  for ((i = ${#kt_pids[@]} - 1; i >= 0; i--)); do kill "${kt_pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap kt_cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

kt_start_in_xvfb() {
  kt_start_xvfb
  kt_start_program "$@"
}

# The X server alone; kt_start_program then starts the program in it, as
# often as a script needs.
kt_start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${KT_XVFB_SCREEN:-1024x768x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  kt_pids+=($!)
  # Up to 30 s, as for the window below: on a busy machine the server can
  # take seconds to start.
  for _ in $(seq 600); do
    [[ -s "$work/display" ]] && break
    sleep 0.05
  done
  [[ -s "$work/display" ]] || fail "Xvfb reported no display: $(tail -n 5 "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  export XDG_RUNTIME_DIR="$work"
  # What the program remembers between runs (its place, folders, recent
  # scenarios) is the script's own: the user's settings neither move the
  # window nor are written.
  export XDG_CONFIG_HOME="$work/config"
}

kt_start_program() {
  local program
  program=$(realpath "$1")
  # Every signal at its default, as a desktop or a terminal starts it: a
  # script's background job would otherwise ignore SIGINT.
  local attempt
  for attempt in 1 2; do
    env --default-signal "$program" "${@:2}" >"$work/program.log" 2>&1 &
    program_pid=$!
    kt_pids+=("$program_pid")
    window=""
    # Up to 30 s: a sanitizer build on a busy machine starts slowly.
    for _ in $(seq 600); do
      window=$(xdotool search --onlyvisible --name '^Kieselteich$' 2>/dev/null | head -n1 || true)
      [[ -n "$window" ]] && break
      kill -0 "$program_pid" 2>/dev/null || break
      sleep 0.05
    done
    [[ -n "$window" ]] && break
    # Xvfb on a machine loaded by valgrind has now and then refused a new
    # client's connection; the program then ends at once, and is started
    # once more. Any other failure to start is the program's.
    grep -q 'could not connect to display\|Could not load the Qt platform plugin "xcb"' \
      "$work/program.log" || break
    echo "the X server refused the program's connection (attempt $attempt)" >&2
  done
  [[ -n "$window" ]] || fail "no window titled Kieselteich appeared: $(tail -n 8 "$work/program.log")"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The menus take what the window has above the face's default height.
  FACE_Y=$((Y + HEIGHT - KT_FACE_HEIGHT))
}

# The height of the window's face (all but the menus) at its default size.
KT_FACE_HEIGHT=652
