// The keyboard on the view, for those who do not point: each key the view
// knows goes to the pond as it comes, which moves its cursor cell, presses
// there and drags (see TSession::KeyDown); this module shows the cursor
// where the pond says it is. The cursor lies over the view, never in its
// picture. While the element's tool erases, Space erases as Shift+Space does.

// The keys' numbers in the pond's calls.
const viewKeys = {
  ArrowLeft: 0,
  ArrowRight: 1,
  ArrowUp: 2,
  ArrowDown: 3,
  ' ': 4,
  Enter: 5,
};

/// Hands the keys pressed on `view` to `pond()` until `signal` aborts,
/// showing its cursor cell in `cursor`; `changed()` follows every key the
/// pond takes. `taking()` and `erasing()` as attachPointer's.
export function attachViewKeys(view, cursor, {pond, taking, erasing, changed, signal}) {
  const showCursor = () => {
    const water = pond();
    if (!water) return;
    const [column, row] = water.cursor();
    cursor.style.setProperty('--cursor-x', String(column));
    cursor.style.setProperty('--cursor-y', String(row));
  };
  const listen = (type, handler) => view.addEventListener(type, handler, {signal});

  listen('keydown', (event) => {
    const key = viewKeys[event.key];
    const water = pond();
    if (key === undefined || !water || !taking() || event.altKey || event.ctrlKey || event.metaKey) return;
    if (!water.keyDown(key, event.shiftKey || erasing())) return;
    event.preventDefault();
    showCursor();
    changed();
  });
  listen('keyup', (event) => {
    const key = viewKeys[event.key];
    if (key !== undefined && pond()?.keyUp(key)) changed();
  });
  // A key lifted elsewhere never comes back here.
  listen('blur', () => {
    const water = pond();
    if (!water) return;
    water.loseKeys();
    changed();
  });
  return {showCursor};
}
