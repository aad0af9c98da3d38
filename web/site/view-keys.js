// The keyboard on the view, for those who do not point: the arrow keys move
// a cursor cell (with Shift, in long strides), Space or Enter drops there as
// a click does, and holding one while moving draws a trail as a held button
// does; whether Shift was down at the press goes with it (drawing walls, it
// erases). The cursor lies over the view, never in its picture.

const stride = 16;

const moves = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

const pressKeys = new Set([' ', 'Enter']);

/// Drives `pond` ({press(x, y, shift), move(x, y), release()}, in view
/// positions as the pointer gives them) from the keys pressed on `view`, and shows the
/// cursor cell in `cursor`. `cells` is the picture's width in cells, `scale`
/// the view positions per cell.
export function attachViewKeys(view, cursor, {cells, scale}, pond) {
  const cell = [cells >> 1, cells >> 1];
  const held = new Set();
  const position = () => [cell[0] * scale, cell[1] * scale];
  const showCursor = () => {
    cursor.style.setProperty('--cursor-x', String(cell[0]));
    cursor.style.setProperty('--cursor-y', String(cell[1]));
  };
  const releaseAll = () => {
    if (held.size === 0) return;
    held.clear();
    pond.release();
  };

  view.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const move = moves[event.key];
    if (move) {
      event.preventDefault();
      const step = event.shiftKey ? stride : 1;
      for (const axis of [0, 1]) {
        cell[axis] = Math.min(cells - 1, Math.max(0, cell[axis] + move[axis] * step));
      }
      showCursor();
      if (held.size > 0) pond.move(...position());
    } else if (pressKeys.has(event.key)) {
      event.preventDefault();
      if (held.has(event.key)) return; // the key's own repeats
      held.add(event.key);
      if (held.size === 1) pond.press(...position(), event.shiftKey);
    }
  });
  view.addEventListener('keyup', (event) => {
    if (!held.delete(event.key)) return;
    if (held.size === 0) pond.release();
  });
  // A key lifted elsewhere never comes back here.
  view.addEventListener('blur', releaseAll);
  showCursor();
}
