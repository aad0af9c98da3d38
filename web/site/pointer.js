// The view's input: the pointer, and the keys once the core is there (see
// view-keys.js). A press with any button, a pen or a finger drops at once;
// moving while pressed draws a trail; each finger draws its own. The button
// counts as held until the last pointer lifts, or until a pointer moves with
// no button down: its release was missed (it came outside the window, or
// the browser swallowed it). What the pointer does while the core loads is
// kept and done when it is there.
//
// While "Wände zeichnen" is ticked, a press and a drag draw walls instead;
// the right button or Shift erases. One pointer (or the keys) draws at a
// time, since the core joins the dabs of a stroke into one line.
//
// This module alone gives the pond the view's input, through the Pond's
// input methods (press, move, release, strokeWall, endStroke).
import {attachViewKeys} from './view-keys.js';

// Where on the view the event is: through the canvas's content box, so that
// borders, padding and any scale shift nothing. The view position is
// worked out when the core is there to say the view's size.
function viewPlace(view, event) {
  const box = view.getBoundingClientRect();
  const style = getComputedStyle(view);
  const edge = (side) =>
    parseFloat(style[`border${side}Width`]) + parseFloat(style[`padding${side}`]);
  return {
    x: event.clientX - box.left - edge('Left'),
    y: event.clientY - box.top - edge('Top'),
    width: box.width - edge('Left') - edge('Right'),
    height: box.height - edge('Top') - edge('Bottom'),
  };
}

/// Takes the pointer on `page.view` from now on; `wake()` runs the timer,
/// `showControls()` shows what the pond holds. start() takes the keys too
/// and does what came before the core, once `page.pond` is there.
export function attachPointer(page, {wake, showControls}) {
  const {view} = page;
  const drawBox = document.getElementById('draw-walls');
  const activePointers = new Set();
  const early = [];
  // The stroke being drawn: {by, erase}, `by` the pointer's id or 'keys'.
  let stroke = null;

  // Does `action` on the pond now, or as soon as it is there.
  function forward(action) {
    if (page.pond) {
      action(page.pond);
      wake();
    } else {
      early.push(action);
    }
  }

  function viewPosition({x, y, width, height}) {
    const {pictureSize, viewScale} = page.pond.table;
    const viewSize = pictureSize * viewScale;
    return [Math.floor(x * viewSize / width), Math.floor(y * viewSize / height)];
  }

  // The brush at view positions `positions`; the wall shows at once, running
  // or not, and the first dab ticks "eigene Wände".
  function strokeAt(positions, erase) {
    for (const [x, y] of positions) page.pond.strokeWall(x, y, erase);
    showControls();
    page.show();
  }

  function beginStroke(by, erase) {
    if (stroke) return false;
    stroke = {by, erase};
    return true;
  }

  function endStroke(by) {
    if (stroke?.by !== by) return;
    stroke = null;
    forward((pond) => pond.endStroke());
  }

  view.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    const drawing = drawBox.checked;
    if (drawing && !beginStroke(event.pointerId, event.button === 2 || event.shiftKey)) return;
    activePointers.add(event.pointerId);
    // Moves outside the view go on drawing, as with the window's mouse grab.
    // Events a script made have no pointer to capture.
    try {
      view.setPointerCapture(event.pointerId);
    } catch {
      // drawing goes on while the pointer stays over the view
    }
    const place = viewPlace(view, event);
    if (drawing) {
      const {erase} = stroke;
      forward(() => strokeAt([viewPosition(place)], erase));
    } else {
      forward((pond) => pond.press(...viewPosition(place)));
    }
  });

  view.addEventListener('pointermove', (event) => {
    if (!activePointers.has(event.pointerId)) return;
    if (event.buttons === 0) {
      lift(event);
      return;
    }
    // Moves between two frames arrive coalesced; each one drops, as each of
    // the window's mouse moves does.
    const moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    const places = (moves.length > 0 ? moves : [event]).map((move) => viewPlace(view, move));
    if (stroke?.by === event.pointerId) {
      const {erase} = stroke;
      forward(() => strokeAt(places.map(viewPosition), erase));
      return;
    }
    forward((pond) => {
      for (const place of places) pond.move(...viewPosition(place));
    });
  });

  function lift(event) {
    if (!activePointers.delete(event.pointerId)) return;
    if (stroke?.by === event.pointerId) {
      endStroke(event.pointerId);
    } else if (![...activePointers].some((id) => id !== stroke?.by)) {
      forward((pond) => pond.release());
    }
  }

  view.addEventListener('pointerup', lift);
  view.addEventListener('pointercancel', lift);
  view.addEventListener('lostpointercapture', lift);
  view.addEventListener('contextmenu', (event) => event.preventDefault());

  // The keys, which draw as a pointer does; whether they draw walls is
  // decided at their press, as a pointer's.
  function attachKeys() {
    const {pond} = page;
    let keysDraw = false;
    attachViewKeys(view, document.getElementById('cursor'),
      {cells: pond.table.pictureSize, scale: pond.table.viewScale}, {
        press: (x, y, shift) => {
          keysDraw = drawBox.checked;
          if (!keysDraw) {
            pond.press(x, y);
          } else if (beginStroke('keys', shift)) {
            strokeAt([[x, y]], shift);
          }
          wake();
        },
        move: (x, y) => {
          if (!keysDraw) {
            pond.move(x, y);
          } else if (stroke?.by === 'keys') {
            strokeAt([[x, y]], stroke.erase);
          }
          wake();
        },
        release: () => {
          if (keysDraw) {
            endStroke('keys');
          } else {
            pond.release();
          }
        },
      });
  }

  return {
    attachKeys,
    /// Does what the pointer did while the core loaded.
    catchUp() {
      for (const action of early.splice(0)) action(page.pond);
    },
  };
}
