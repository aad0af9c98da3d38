// The tank over the water: its sources as rings, the probe as a cross, the
// screen as a line, a ruler in cells and a clock of the session's ticks
// and seconds. An SVG in the element's overlay slot, laid over the view in
// cells (its viewBox the picture's), which never draws into the water's
// pixels and takes no pointer: presses go through to the view.
import {format} from './recording.js';

const svgNames = 'http://www.w3.org/2000/svg';
// The ruler's length in cells.
const rulerCells = 50;

const ticksFormat = new Intl.NumberFormat('de-DE');

/// A number of ticks in the words of the tank's `tankTable`: "1 Takt", "3.136 Takte".
export function ticksText({texts}, ticks) {
  return format(ticks === 1 ? texts.oneTickText : texts.ticksText, ticksFormat.format(ticks));
}

function make(name, attributes, parent) {
  const made = document.createElementNS(svgNames, name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, String(value));
  parent?.append(made);
  return made;
}

/// The overlay of `pond`, with the core's `table` and the tank's
/// `tankTable`: draw({tank, probe, screen, ticks}) draws what the pond
/// holds (its properties' values), show(shown) shows or hides it.
export function createTankOverlay(pond, table, tankTable) {
  const {texts} = tankTable;
  const size = table.pictureSize;
  const svg = make('svg', {id: 'tank-overlay', slot: 'overlay', viewBox: `0 0 ${size} ${size}`,
                           'aria-hidden': 'true', focusable: 'false'});
  const shown = (element, visible) => element.setAttribute('display', visible ? 'inline' : 'none');
  shown(svg, false);
  const sources = make('g', {class: 'tank-sources'}, svg);
  const screen = make('line', {class: 'tank-screen'}, svg);
  const probe = make('path', {class: 'tank-probe'}, svg);
  const ruler = make('g', {class: 'tank-ruler'}, svg);
  make('path', {d: `M6 ${size - 10}v4h${rulerCells}v-4`}, ruler);
  make('text', {x: 6, y: size - 12}, ruler).textContent = format(texts.rulerText, rulerCells);
  const clock = make('text', {class: 'tank-clock', x: 6, y: 12}, svg);
  pond.append(svg);

  const secondsFormat = new Intl.NumberFormat('de-DE', {minimumFractionDigits: 3, maximumFractionDigits: 3});

  // A cell's centre.
  const centre = (cell) => cell + 0.5;

  function draw({tank, probe: probeAt, screen: line, ticks}) {
    sources.replaceChildren(...tank.sources.map(({x, y}) => make('circle',
      {cx: centre(x), cy: centre(y), r: table.grabRadius})));
    shown(probe, probeAt);
    if (probeAt) {
      const [x, y] = [centre(probeAt.x), centre(probeAt.y)];
      probe.setAttribute('d', `M${x - 4} ${y - 4}l8 8M${x - 4} ${y + 4}l8 -8`);
    }
    shown(screen, line);
    if (line) {
      const [x1, y1, x2, y2] = [...line.from, ...line.to].map(centre);
      for (const [key, value] of Object.entries({x1, y1, x2, y2})) screen.setAttribute(key, String(value));
    }
    clock.textContent = format(texts.clockText, ticksText(tankTable, ticks),
      secondsFormat.format(ticks * table.tickIntervalMs / 1000));
  }

  return {draw, show: (visible) => shown(svg, visible)};
}
