// The view's input: the pointer, and through view-keys.js the keys, handed
// to the pond as they come, each pointer by its id with its button and
// Shift. What they do — a drop and a trail, one for each finger, or a wall
// drawn or erased — the pond decides; the element's erase tool is the
// right button held, for fingers and pens, which have none. This module
// only tells which pointers are down, since a release that happened outside
// the window or that the browser swallowed shows as a move with no button
// down. What the pointer does while the core loads is kept and done when it
// is there.
import {table} from './core-table.js';
import {attachViewKeys} from './view-keys.js';

// The event's button that erases where the primary one draws walls.
const erasingButton = 2;

// Where on the view the event is: through the canvas's content box, so that
// borders, padding and any scale shift nothing.
function viewPlace(view, event) {
  const box = view.getBoundingClientRect();
  return {x: event.clientX - box.left, y: event.clientY - box.top, width: box.width, height: box.height};
}

/// Takes the pointer and the keys on `view` until `signal` aborts. `pond()`
/// is the element's Pond or null while the core loads, `taking()` whether
/// the element takes input now, `erasing()` whether its tool erases, and
/// `eraseAt(pond, pointer, x, y)` takes away what an erasing press at view
/// position (x, y) meets beside the walls, returning whether it did;
/// `changed()` follows each input the pond took. `cursor` shows the keys'
/// cursor cell. catchUp() does what came before the pond.
export function attachPointer(view, cursor, {pond, taking, erasing, eraseAt, changed, signal}) {
  const pointersDown = new Set();
  const early = [];
  const listen = (type, handler) => view.addEventListener(type, handler, {signal});

  // Does `action` on the pond now, or as soon as it is there.
  function forward(action) {
    const water = pond();
    if (water) {
      action(water);
      changed();
    } else {
      early.push(action);
    }
  }

  function viewPosition({x, y, width, height}) {
    const viewSize = table.pictureSize * table.viewScale;
    return [Math.floor(x * viewSize / width), Math.floor(y * viewSize / height)];
  }

  listen('pointerdown', (event) => {
    if (!taking()) return;
    event.preventDefault();
    const {pointerId, shiftKey} = event;
    const button = erasing() ? erasingButton : event.button;
    // A pointer that goes down again lost its release on the way.
    if (pointersDown.has(pointerId)) lift(event);
    pointersDown.add(pointerId);
    // Moves outside the view go on, as with the window's mouse grab.
    // Events a script made have no pointer to capture.
    try {
      view.setPointerCapture(pointerId);
    } catch {
      // the pointer goes on while it stays over the view
    }
    const place = viewPlace(view, event);
    forward((water) => {
      const [x, y] = viewPosition(place);
      if (!(erasing() && eraseAt(water, pointerId, x, y))) water.pointerDown(pointerId, x, y, button, shiftKey);
    });
  });

  listen('pointermove', (event) => {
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
    forward((water) => {
      for (const place of places) water.pointerMove(pointerId, ...viewPosition(place));
    });
  });

  function lift({pointerId}) {
    if (!pointersDown.delete(pointerId)) return;
    forward((water) => water.pointerUp(pointerId));
  }

  listen('pointerup', lift);
  listen('pointercancel', lift);
  listen('lostpointercapture', lift);
  listen('contextmenu', (event) => {
    if (taking()) event.preventDefault();
  });
  const keys = attachViewKeys(view, cursor, {pond, taking, erasing, changed, signal});

  return {
    /// Does what the pointer did while the core loaded.
    catchUp() {
      const water = pond();
      for (const action of early.splice(0)) action(water);
      if (water) keys.showCursor();
    },
    /// Lets go of every pointer held: the pond goes.
    release() {
      pointersDown.clear();
      early.length = 0;
    },
    showCursor: () => keys.showCursor(),
  };
}
