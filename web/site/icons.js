// The page's own icons: line drawings on a 24 x 24 grid in the text's
// colour, beside each button's words (which name it; the icons are for the
// eye alone).

const drawings = {
  pause: 'M8 5v14M16 5v14',
  play: 'M7 5l12 7-12 7z',
  step: 'M5 5l9 7-9 7zM16 5h3v14h-3z',
  reset: 'M4 12a8 8 0 1 0 2.4-5.7M4 4v5h5',
  undo: 'M9 14 4 9l5-5M4 9h10a6 6 0 0 1 0 12h-3',
  redo: 'M15 14l5-5-5-5M20 9H10a6 6 0 0 0 0 12h3',
  drop: 'M12 3c3 4 6 7.5 6 11a6 6 0 0 1-12 0c0-3.5 3-7 6-11z',
  walls: 'M3 6h18v12H3zM3 12h18M9 6v6M15 12v6',
  erase: 'M15 4l5 5-9 10H6l-3-3zM10 9l5 5M11 19h9',
  clear: 'M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6',
  picture: 'M3 5h18v14H3zM3 16l5-5 4 4 3-3 6 6M15 8h.01',
  texture: 'M3 5h18v14H3zM8 9l8 6M16 9l-8 6',
  open: 'M3 6h6l2 2h10v11H3z',
  save: 'M12 4v11M7 10l5 5 5-5M5 20h14',
  share: 'M12 15V3M7 8l5-5 5 5M5 13v7h14v-7',
  link: 'M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1',
  record: 'M12 7a5 5 0 1 0 .01 0z',
  stop: 'M7 7h10v10H7z',
  gif: 'M4 5h16v14H4zM8 5v14M16 5v14M4 9h4M4 15h4M16 9h4M16 15h4',
  camera: 'M4 8h4l2-3h4l2 3h4v11H4zM12 10a3.5 3.5 0 1 0 .01 0z',
  fullScreen: 'M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5',
  leaveFullScreen: 'M9 4v5H4M20 9h-5V4M15 20v-5h5M4 15h5v5',
  examples: 'M4 5a2 2 0 0 1 2-2h14v16H6a2 2 0 0 0-2 2zM4 19V5M9 7h7M9 11h7',
  restore: 'M4 12a8 8 0 1 0 2.4-5.7M4 4v5h5M12 8v4l3 2',
};

// Drawings closed and filled rather than drawn as lines.
const filled = new Set(['play', 'step', 'record', 'stop']);

/// An <svg> of the icon `name`, hidden from screen readers.
export function icon(name) {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  svg.classList.add('icon');
  const path = document.createElementNS('http://www.w3.org/2000/svg', 'path');
  path.setAttribute('d', drawings[name]);
  if (filled.has(name)) path.classList.add('filled');
  svg.append(path);
  return svg;
}

/// Gives `button` the icon `name` before its words `label`.
export function labelButton(button, name, label) {
  const words = document.createElement('span');
  words.textContent = label;
  button.replaceChildren(icon(name), words);
}
