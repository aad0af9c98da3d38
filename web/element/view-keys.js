// The keyboard on the view, for those who do not point: each key the view
// knows goes to the pond as it comes, which moves its cursor cell, presses
// there and drags (see TSession::KeyDown); this module shows the cursor
// where the pond says it is. The cursor lies over the view, never in its
// picture.

// The keys' numbers in the pond's calls.
const viewKeys = {
  ArrowLeft: 0,
  ArrowRight: 1,
  ArrowUp: 2,
  ArrowDown: 3,
  ' ': 4,
  Enter: 5,
};

/// Hands the keys pressed on `view` to `pond`, showing its cursor cell in
/// `cursor`; `changed()` follows every key the pond takes.
export function attachViewKeys(view, cursor, pond, changed) {
  const showCursor = () => {
    const [column, row] = pond.cursor();
    cursor.style.setProperty('--cursor-x', String(column));
    cursor.style.setProperty('--cursor-y', String(row));
  };

  view.addEventListener('keydown', (event) => {
    const key = viewKeys[event.key];
    if (key === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
    if (!pond.keyDown(key, event.shiftKey)) return;
    event.preventDefault();
    showCursor();
    changed();
  });
  view.addEventListener('keyup', (event) => {
    const key = viewKeys[event.key];
    if (key !== undefined && pond.keyUp(key)) changed();
  });
  // A key lifted elsewhere never comes back here.
  view.addEventListener('blur', () => {
    pond.loseKeys();
    changed();
  });
  showCursor();
}
