// The view's input: the pointer, and the keys once the core is there (see
// view-keys.js), handed to the pond as they come, each pointer by its id
// with its button and Shift. What they do — a drop and a trail, one for each
// finger, or a wall drawn or erased while "Wände zeichnen" is ticked — the
// pond decides. This module only tells which pointers are down, since a
// release that happened outside the window or that the browser swallowed
// shows as a move with no button down. What the pointer does while the core
// loads is kept and done when it is there.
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
  const pointersDown = new Set();
  const early = [];

  // The controls show at once what input did to them ("eigene Wände",
  // which a wall's first dab ticks); the water shows it at the next tick.
  function changed() {
    showControls();
    wake();
  }

  // Does `action` on the pond now, or as soon as it is there.
  function forward(action) {
    if (page.pond) {
      action(page.pond);
      changed();
    } else {
      early.push(action);
    }
  }

  function viewPosition({x, y, width, height}) {
    const {pictureSize, viewScale} = page.pond.table;
    const viewSize = pictureSize * viewScale;
    return [Math.floor(x * viewSize / width), Math.floor(y * viewSize / height)];
  }

  view.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    const {pointerId, button, shiftKey} = event;
    pointersDown.add(pointerId);
    // Moves outside the view go on, as with the window's mouse grab.
    // Events a script made have no pointer to capture.
    try {
      view.setPointerCapture(pointerId);
    } catch {
      // the pointer goes on while it stays over the view
    }
    const place = viewPlace(view, event);
    forward((pond) => pond.pointerDown(pointerId, ...viewPosition(place), button, shiftKey));
  });

  view.addEventListener('pointermove', (event) => {
    if (!pointersDown.has(event.pointerId)) return;
    if (event.buttons === 0) {
      lift(event);
      return;
    }
    // Moves between two frames arrive coalesced; each one counts, as each
    // of the window's mouse moves does.
    const moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    const places = (moves.length > 0 ? moves : [event]).map((move) => viewPlace(view, move));
    const {pointerId} = event;
    forward((pond) => {
      for (const place of places) pond.pointerMove(pointerId, ...viewPosition(place));
    });
  });

  function lift({pointerId}) {
    if (!pointersDown.delete(pointerId)) return;
    forward((pond) => pond.pointerUp(pointerId));
  }

  view.addEventListener('pointerup', lift);
  view.addEventListener('pointercancel', lift);
  view.addEventListener('lostpointercapture', lift);
  view.addEventListener('contextmenu', (event) => event.preventDefault());

  return {
    attachKeys() {
      attachViewKeys(view, document.getElementById('cursor'), page.pond, changed);
    },
    /// Does what the pointer did while the core loaded.
    catchUp() {
      for (const action of early.splice(0)) action(page.pond);
    },
  };
}
