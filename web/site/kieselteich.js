// The page: loads the core, builds its controls from the core's table,
// forwards the controls, the pointer and the timer to the core's event
// surface as the window forwards its widgets' signals, and shows the pond's
// picture. window.kieselteich is the page's script interface.
import {showInputHints} from './input-hint.js';
import {SpinButton} from './spin-button.js';
import {fitView} from './view-fit.js';
import {attachViewKeys} from './view-keys.js';

// The most time one animation frame catches up with: a frame up to this
// late still runs all of its ticks; after a longer pause (a busy machine, a
// tab in the background) the late ticks are dropped, as a desktop timer
// merges the fires it missed, instead of running in a burst.
const longestFrameMs = 51;

// A module of one function returning a SIMD value: valid only where the
// engine has WebAssembly SIMD.
const simdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // type: () -> v128
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b, // i32.const 0, i8x16.splat
]);

const wantsPlain = new URLSearchParams(location.search).get('kernels') === 'plain';
const moduleName = WebAssembly.validate(simdProbe) && !wantsPlain
  ? './kieselteich-core.js' : './kieselteich-core-plain.js';

let core = null;
// The core's table (kt_table): controls, obstacles, timing, sizes.
let table = null;
let kernels = '';
let ticks = 0;

const view = document.getElementById('view');
const context = view.getContext('2d', {alpha: false});

function cString(address) {
  const heap = core.HEAPU8;
  let end = address;
  while (heap[end] !== 0) ++end;
  return new TextDecoder().decode(heap.subarray(address, end));
}

function pictureBytes(channels) {
  return channels * table.pictureSize * table.pictureSize;
}

function show() {
  const rgba = core._kt_rgba();
  const pixels = new Uint8ClampedArray(core.HEAPU8.buffer, rgba, pictureBytes(4));
  context.putImageData(new ImageData(pixels, table.pictureSize, table.pictureSize), 0, 0);
}

// --- The timer ---------------------------------------------------------------
// Runs on animation frames: the ticks due since the last frame, of which the
// core composes only the last, then one picture. Time is summed, not ticks
// counted, since the page's clock is coarse (100 µs) and frames come at any
// interval. Calm water asks for no frame at all: the timer sleeps while a
// tick would change nothing, and every event wakes it.

let frameAsked = false;
let lastFrame = null; // time of the last frame, null while asleep or hidden
let dueMs = 0; // time owed to ticks not yet run

function frame(now) {
  frameAsked = false;
  if (document.hidden) {
    sleep();
    return;
  }
  if (lastFrame !== null) dueMs += Math.max(0, now - lastFrame);
  lastFrame = now;
  const due = Math.floor(dueMs / table.tickIntervalMs);
  dueMs -= due * table.tickIntervalMs;
  const count = Math.min(due, Math.floor(longestFrameMs / table.tickIntervalMs));
  if (count > 0) {
    core._kt_ticks(count);
    ticks += count;
    show();
  }
  if (core._kt_still()) {
    sleep();
  } else {
    askFrame();
  }
}

function askFrame() {
  if (frameAsked) return;
  frameAsked = true;
  requestAnimationFrame(frame);
}

// Time that passes while nothing could tick (asleep, hidden, or a scenario
// playing) is not owed.
function sleep() {
  lastFrame = null;
  dueMs = 0;
}

// Something happened: the timer runs from now until the water is calm again.
function wake() {
  if (!core) return;
  if (lastFrame === null && !frameAsked) lastFrame = performance.now();
  askFrame();
}

document.addEventListener('visibilitychange', () => {
  sleep();
  if (!document.hidden) wake();
});

// --- The pointer on the view ---------------------------------------------------
// A press with any button, a pen or a finger drops at once; moving while
// pressed draws a trail; each finger draws its own. The button counts as
// held until the last pointer lifts.

const activePointers = new Set();

// The view position under the event: through the canvas's content box, so
// that borders, padding and any scale shift nothing.
function viewPosition(event) {
  const box = view.getBoundingClientRect();
  const style = getComputedStyle(view);
  const edge = (side) =>
    parseFloat(style[`border${side}Width`]) + parseFloat(style[`padding${side}`]);
  const width = box.width - edge('Left') - edge('Right');
  const height = box.height - edge('Top') - edge('Bottom');
  const viewSize = table.pictureSize * table.viewScale;
  return [
    Math.floor((event.clientX - box.left - edge('Left')) * viewSize / width),
    Math.floor((event.clientY - box.top - edge('Top')) * viewSize / height),
  ];
}

view.addEventListener('pointerdown', (event) => {
  if (!core) return;
  event.preventDefault();
  activePointers.add(event.pointerId);
  // Moves outside the view go on drawing, as with the window's mouse grab.
  // Events a script made have no pointer to capture.
  try {
    view.setPointerCapture(event.pointerId);
  } catch {
    // drawing goes on while the pointer stays over the view
  }
  core._kt_press(...viewPosition(event));
  wake();
});

view.addEventListener('pointermove', (event) => {
  if (!core || !activePointers.has(event.pointerId)) return;
  // Moves between two frames arrive coalesced; each one drops, as each of
  // the window's mouse moves does.
  const moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
  for (const move of moves.length > 0 ? moves : [event]) core._kt_move(...viewPosition(move));
  wake();
});

function lift(event) {
  if (!activePointers.delete(event.pointerId)) return;
  if (activePointers.size === 0) core._kt_release();
}

view.addEventListener('pointerup', lift);
view.addEventListener('pointercancel', lift);
view.addEventListener('lostpointercapture', lift);
view.addEventListener('contextmenu', (event) => event.preventDefault());

// --- The controls ----------------------------------------------------------------
// Built from the core's table when it has loaded: texts, ranges, start
// values and the obstacles are the core's.

let strength = null;
let damping = null;
const plainBox = document.getElementById('plain');
const obstacleButtons = [];

// A spin button changed: both values are taken, as in the window.
function settingsChanged() {
  core._kt_change_settings(strength.value, damping.value);
  wake();
}

function buildControls() {
  document.title = table.title;
  view.width = table.pictureSize;
  view.height = table.pictureSize;
  fitView(document.getElementById('pond'), document.getElementById('view-frame'), table.pictureSize);
  attachViewKeys(view, document.getElementById('cursor'),
    {cells: table.pictureSize, scale: table.viewScale}, {
      press: (x, y) => { core._kt_press(x, y); wake(); },
      move: (x, y) => { core._kt_move(x, y); wake(); },
      release: () => core._kt_release(),
    });

  for (const [name, control] of [['strength', table.strength], ['damping', table.damping]]) {
    document.getElementById(`${name}-label`).textContent = control.label;
  }
  strength = new SpinButton(document.getElementById('strength-spin'), table.strength,
    settingsChanged);
  damping = new SpinButton(document.getElementById('damping-spin'), table.damping,
    settingsChanged);

  plainBox.checked = table.startPlainBackground;
  plainBox.after(` ${table.plainBackgroundLabel}`);
  plainBox.addEventListener('change', () => {
    core._kt_set_plain_background(plainBox.checked ? 1 : 0);
    show();
    wake();
  });

  const group = document.getElementById('obstacles');
  table.obstacles.forEach(({label, word}, mode) => {
    const button = document.createElement('input');
    button.type = 'radio';
    button.name = 'obstacle';
    button.value = String(mode);
    button.checked = mode === table.startObstacle;
    button.addEventListener('change', () => {
      if (!button.checked) return;
      core._kt_set_obstacle(mode);
      wake();
    });
    const item = document.createElement('label');
    item.id = `obstacle-${word}`;
    item.append(button, ` ${label}`);
    group.append(item);
    obstacleButtons.push(button);
  });

  showInputHints(document.getElementById('hint'), view, table.hint);
  const reset = document.getElementById('reset');
  reset.textContent = table.resetLabel;
  reset.addEventListener('click', resetWater);
}

function resetWater() {
  core._kt_reset_water();
  show();
  wake();
}

// The controls show what the event surface holds (after a scenario).
function showControls() {
  strength.set(core._kt_strength());
  damping.set(core._kt_damping());
  plainBox.checked = core._kt_plain_background() !== 0;
  const obstacle = core._kt_obstacle();
  for (const button of obstacleButtons) button.checked = Number(button.value) === obstacle;
}

// --- The script interface ----------------------------------------------------------

function loaded() {
  if (!core) throw new Error('Kieselteich is still loading: await kieselteich.ready first');
}

function int32(value, name) {
  const number = Number(value);
  if (!Number.isInteger(number) || number < -2147483648 || number > 2147483647) {
    throw new RangeError(`${name} must be a 32-bit integer, not ${value}`);
  }
  return number;
}

// Copies `count` bytes of the module's memory at `address`.
function bytes(address, count) {
  return core.HEAPU8.slice(address, address + count);
}

function play(scenario) {
  if (typeof scenario !== 'string') throw new TypeError('play takes the scenario as a string');
  const text = new TextEncoder().encode(scenario);
  const address = core._malloc(Math.max(1, text.length));
  if (address === 0) throw new Error('out of memory');
  let line;
  try {
    core.HEAPU8.set(text, address);
    line = core._kt_play(address, text.length);
  } finally {
    core._free(address);
  }
  if (line > 0) throw new Error(`${line}: ${cString(core._kt_play_error())}`);
  if (line < 0) throw new Error(cString(core._kt_play_error()));
  const frame = bytes(core._kt_played_frame(), pictureBytes(3));
  const fields = bytes(core._kt_played_fields(), 2 * table.fieldCells);
  showControls();
  show();
  // The scenario's own ticks took the place of the time it ran.
  sleep();
  wake();
  return {frame, fields};
}

async function start() {
  const {default: loadCore} = await import(moduleName);
  core = await loadCore();
  table = JSON.parse(cString(core._kt_table()));
  kernels = cString(core._kt_start(wantsPlain ? 1 : 0));
  buildControls();
  show();
  wake();
}

const ready = start();
ready.catch((error) => {
  const failure = document.getElementById('failure');
  failure.textContent = `Kieselteich konnte nicht geladen werden: ${error.message}`;
  failure.hidden = false;
  console.error(error);
});

window.kieselteich = Object.freeze({
  /// Resolves when the page runs.
  ready,
  /// A drop at cell (x, y), 0..255 each, of `amplitude` (a click's unless
  /// given), with the strength the control shows.
  drop(x, y, amplitude = table?.dropAmplitude) {
    loaded();
    core._kt_drop(int32(x, 'x'), int32(y, 'y'), int32(amplitude, 'amplitude'));
    wake();
  },
  /// Calm water, as the "Zurücksetzen" button.
  reset() {
    loaded();
    resetWater();
  },
  /// Plays a scenario in the runner's language on a fresh pond, which the
  /// page then shows and runs on. Resolves to {frame, fields}: the shown
  /// picture as 256 x 256 RGB bytes and CurField then OldField as
  /// save-fields writes them; rejects with "LINE: message" for a bad line.
  async play(scenario) {
    await ready;
    return play(scenario);
  },
  /// The kernels the page runs ("simd128" or "plain").
  get kernels() {
    return kernels;
  },
  /// Timer ticks run since the page started; none run while the water is calm.
  get ticks() {
    return ticks;
  },
});

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('./service-worker.js').catch((error) => {
    console.warn(`Kieselteich works online only here: ${error.message}`);
  });
}
