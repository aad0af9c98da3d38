// The tank's instruments as graphs: the probe's height over its last ticks
// as a running line, and the screen's mean intensity cell by cell along it;
// each with a line of words on what it shows and a button that saves its
// record as the runner's CSV. They are drawn while they can be seen, at
// most once a frame (the tank's group asks), in the page's own pixels.
import {button} from './controls.js';
import {format} from './recording.js';
import {download} from './session.js';
import {ticksText} from './tank-overlay.js';

// A graph's height in CSS pixels; its width is its box's.
const graphHeight = 96;

// A figure of a heading, a canvas, its words and its download button.
function figure(id, heading, label, save) {
  const box = document.createElement('figure');
  box.className = 'graph';
  box.id = id;
  const title = document.createElement('h3');
  title.textContent = heading;
  const canvas = document.createElement('canvas');
  canvas.height = graphHeight;
  canvas.setAttribute('aria-hidden', 'true');
  const caption = document.createElement('figcaption');
  const saving = button(`${id}-save`, 'save', label, save);
  box.append(title, canvas, caption, saving);
  return {box, canvas, caption, saving};
}

// The canvas's context at its shown size in device pixels, cleared, with
// the width and height in CSS pixels; its zero line drawn at `zero`.
function clearedContext(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth;
  if (canvas.width !== Math.round(width * ratio)) canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(graphHeight * ratio);
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, width, graphHeight);
  context.lineWidth = 1.5;
  context.lineJoin = 'round';
  return {context, width, height: graphHeight};
}

// Draws the line through `values` (each 0..1 of the height, from the foot)
// across the width, which holds `span` of them, the last at the right edge.
function drawLine({context, width, height}, values, colour, span = values.length) {
  context.strokeStyle = colour;
  context.beginPath();
  const step = span > 1 ? width / (span - 1) : 0;
  values.forEach((value, i) => {
    const x = width - (values.length - 1 - i) * step;
    const y = height - 2 - value * (height - 4);
    if (i === 0) context.moveTo(x, y);
    else context.lineTo(x, y);
  });
  context.stroke();
}

/// The graphs of `pond`'s instruments with the core's `table` and the
/// tank's `tankTable`, drawn as the window draws them: `box` holds them;
/// draw({probe, screen}) draws
/// the pond's instruments (its properties' values).
export function createTankGraphs(pond, table, tankTable) {
  const {texts} = tankTable;
  const save = (screen) => {
    const csv = screen ? pond.screenCsv() : pond.probeCsv();
    if (csv) download(new Blob([csv], {type: 'text/csv'}), screen ? texts.screenFileName : texts.probeFileName);
  };
  const probe = figure('probe-graph', texts.probeGraphHeading, texts.saveProbeDownloadLabel,
    () => save(false));
  const screen = figure('screen-graph', texts.screenGraphHeading, texts.saveScreenDownloadLabel,
    () => save(true));
  const box = document.createElement('div');
  box.className = 'graphs';
  box.append(probe.box, screen.box);

  // Drawn while they can be seen; what came meanwhile when they come into view.
  let seen = false;
  let waiting = null;
  new IntersectionObserver((entries) => {
    seen = entries.at(-1).isIntersecting;
    if (seen && waiting) draw(waiting);
  }).observe(box);

  function drawProbe(record) {
    const canvas = clearedContext(probe.canvas);
    if (!record) return;
    // The last heights about zero, filling from the right as they come.
    const heights = Array.from(record.heights.slice(-table.probeGraphTicks));
    const most = Math.max(table.leastGraphHeight, ...heights.map(Math.abs));
    canvas.context.strokeStyle = '#c8d8dc';
    canvas.context.beginPath();
    canvas.context.moveTo(0, canvas.height / 2);
    canvas.context.lineTo(canvas.width, canvas.height / 2);
    canvas.context.stroke();
    drawLine(canvas, heights.map((height) => 0.5 + height / (2 * most)), '#0a6e80', table.probeGraphTicks);
  }

  function drawScreen(line) {
    const canvas = clearedContext(screen.canvas);
    if (!line || line.ticks === 0) return;
    // The mean intensity up from the foot, at least 1 high.
    const most = Math.max(line.ticks, ...line.sums);
    drawLine(canvas, Array.from(line.sums, (sum) => sum / most), '#b0460a');
  }

  // Their words and buttons follow at once, seen or not.
  function draw(state) {
    const {probe: record, screen: line} = state;
    probe.caption.textContent = record ? format(texts.probeGraphText, record.x, record.y) : texts.noProbeText;
    probe.saving.disabled = !record;
    screen.caption.textContent = line ? format(texts.screenGraphText, ticksText(tankTable, line.ticks))
      : texts.noScreenText;
    screen.saving.disabled = !line;
    if (!seen) {
      waiting = state;
      return;
    }
    waiting = null;
    drawProbe(state.probe);
    drawScreen(state.screen);
  }

  return {box, draw};
}
