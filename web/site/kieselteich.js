// The page: loads the core, builds its controls from the core's table,
// forwards the controls, the pointer and the timer to the core's event
// surface as the window forwards its widgets' signals, and shows the pond's
// picture. window.kieselteich is the page's script interface.
//
// The main thread stays free: a scenario plays in slices of a few
// milliseconds between which the page takes input and paints, and the
// timer's ticks are never more than one frame's worth.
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

const haveWebAssembly = typeof WebAssembly === 'object';
const wantsPlain = new URLSearchParams(location.search).get('kernels') === 'plain';
const moduleName = haveWebAssembly && WebAssembly.validate(simdProbe) && !wantsPlain
  ? 'kieselteich-core' : 'kieselteich-core-plain';

let core = null;
// The core's table (kt_table): controls, obstacles, timing, sizes.
let table = null;
let kernels = '';
let ticks = 0;

const view = document.getElementById('view');
const context = view.getContext('2d', {alpha: false});
const plainBox = document.getElementById('plain');
const resetButton = document.getElementById('reset');
const failure = document.getElementById('failure');

function cString(address) {
  const heap = core.HEAPU8;
  let end = address;
  while (heap[end] !== 0) ++end;
  return new TextDecoder().decode(heap.subarray(address, end));
}

function pictureBytes(channels) {
  return channels * table.pictureSize * table.pictureSize;
}

// The core's RGBA picture as ImageData, in place: made once, and again only
// if the core's memory has moved.
let picture = null;

function show() {
  const rgba = core._kt_rgba();
  if (picture?.data.buffer !== core.HEAPU8.buffer) {
    const pixels = new Uint8ClampedArray(core.HEAPU8.buffer, rgba, pictureBytes(4));
    picture = new ImageData(pixels, table.pictureSize, table.pictureSize);
  }
  context.putImageData(picture, 0, 0);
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
// held until the last pointer lifts, or until a pointer moves with no
// button down: its release was missed (it came outside the window, or the
// browser swallowed it). What the pointer does while the core loads is kept
// and done when it is there.

const activePointers = new Set();
const early = [];

// Does `action` on the core now, or as soon as it is there.
function forward(action) {
  if (core) {
    action();
    wake();
  } else {
    early.push(action);
  }
}

// Where on the view the event is: through the canvas's content box, so that
// borders, padding and any scale shift nothing. The view position is
// worked out when the core is there to say the view's size.
function viewPlace(event) {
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

function viewPosition({x, y, width, height}) {
  const viewSize = table.pictureSize * table.viewScale;
  return [Math.floor(x * viewSize / width), Math.floor(y * viewSize / height)];
}

view.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  activePointers.add(event.pointerId);
  // Moves outside the view go on drawing, as with the window's mouse grab.
  // Events a script made have no pointer to capture.
  try {
    view.setPointerCapture(event.pointerId);
  } catch {
    // drawing goes on while the pointer stays over the view
  }
  const place = viewPlace(event);
  forward(() => core._kt_press(...viewPosition(place)));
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
  const places = (moves.length > 0 ? moves : [event]).map(viewPlace);
  forward(() => {
    for (const place of places) core._kt_move(...viewPosition(place));
  });
});

function lift(event) {
  if (!activePointers.delete(event.pointerId)) return;
  if (activePointers.size === 0) forward(() => core._kt_release());
}

view.addEventListener('pointerup', lift);
view.addEventListener('pointercancel', lift);
view.addEventListener('lostpointercapture', lift);
view.addEventListener('contextmenu', (event) => event.preventDefault());

// --- The controls ----------------------------------------------------------------
// Built from the core's table when it has loaded: texts, ranges, start
// values and the obstacles are the core's. Until then they take nothing.
// They always show what the pond holds: the browser restores no ticks of an
// earlier visit (the pond starts afresh), and a scenario's end shows.

let strength = null;
let damping = null;
const obstacleButtons = [];

// Every control of the page, the view aside.
function controls() {
  return document.querySelectorAll('input, button, [role="spinbutton"]');
}

function enableControls(enabled) {
  for (const control of controls()) {
    if (control.matches('[role="spinbutton"]')) {
      control.setAttribute('aria-disabled', String(!enabled));
    } else {
      control.disabled = !enabled;
    }
  }
}

enableControls(false);
plainBox.autocomplete = 'off';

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
    button.autocomplete = 'off';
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
  resetButton.textContent = table.resetLabel;
  resetButton.addEventListener('click', resetWater);
}

function resetWater() {
  cancelPlay('reset() calmed the water');
  core._kt_reset_water();
  show();
  wake();
}

// The controls show what the event surface holds.
function showControls() {
  strength.set(core._kt_strength());
  damping.set(core._kt_damping());
  plainBox.checked = core._kt_plain_background() !== 0;
  const obstacle = core._kt_obstacle();
  for (const button of obstacleButtons) button.checked = Number(button.value) === obstacle;
}

// A page shown again from the history is as it was left, pond and controls
// alike; one loaded again may have had its controls restored by the browser.
window.addEventListener('pageshow', () => {
  if (core) showControls();
});

// --- Playing a scenario --------------------------------------------------------------
// A scenario is measured, copied into the core, read and played on a pond
// of its own, all in slices, so that the page keeps answering however long
// it is or runs. Meanwhile the page's pond runs on and takes the pointer
// and the controls as ever; when the scenario is done its pond takes the
// page's place, with the controls as the scenario left them. A newer
// play(), reset() or the AbortSignal given ends a play early.

// One slice: as many pieces of work as fit in this time, at least one.
const sliceMs = 5;
// A bound on a slice's pieces that holds even where the clock stands still.
const mostPiecesPerSlice = 64;
// Pieces: this many UTF-16 units of the text measured or copied, or this
// many of the core's units of work (commands, ticks, a few lines read).
const pieceText = 1 << 18;
const piecePlay = 8;

let running = null; // the play in progress: {cancel(reason)}

// Ends the play in progress, which rejects with an AbortError.
function cancelPlay(why) {
  running?.cancel(new DOMException(`The scenario was not played to its end: ${why}`, 'AbortError'));
}

// The next slice runs as the next task, after input and painting: without
// a timer's minimum delay, and whatever the page's clock does.
const sliceChannel = new MessageChannel();
const slicesDue = [];
sliceChannel.port1.onmessage = () => slicesDue.shift()();

function nextSlice(slice) {
  slicesDue.push(slice);
  sliceChannel.port2.postMessage(null);
}

const isHighSurrogate = (unit) => unit >= 0xd800 && unit < 0xdc00;
const isLowSurrogate = (unit) => unit >= 0xdc00 && unit < 0xe000;

// The scenario's UTF-8 length in bytes, counted without encoding it; one
// longer than the core takes is refused as the core refuses it (at the line
// that holds the first byte past the limit), before any of it is copied.
function* scenarioBytes(text) {
  const limit = table.maxScenarioBytes;
  // The parser skips a byte-order mark before it measures.
  const mark = text.startsWith('\ufeff') ? 1 : 0;
  let bytes = 0;
  let newlines = 0;
  for (let i = mark, pause = pieceText; i < text.length; ++i) {
    if (i >= pause) {
      yield;
      pause += pieceText;
    }
    const unit = text.charCodeAt(i);
    let size = 3; // the rest of the first plane, and a lone surrogate as U+FFFD
    if (unit < 0x80) {
      size = 1;
    } else if (unit < 0x800) {
      size = 2;
    } else if (isHighSurrogate(unit) && isLowSurrogate(text.charCodeAt(i + 1))) {
      size = 4;
      ++i;
    }
    if (bytes + size > limit) throw new Error(`${newlines + 1}: ${table.scenarioTooLong}`);
    bytes += size;
    if (unit === 0x0a) ++newlines;
  }
  return bytes + 3 * mark;
}

// A play's work in pieces, each followed by a yield; returns the core's
// last word: 1 when the scenario is done, 2 when it failed.
function* playPieces(scenario) {
  const size = yield* scenarioBytes(scenario);
  const address = core._kt_play_begin(size);
  if (address === 0) throw new Error('out of memory');
  const encoder = new TextEncoder();
  for (let start = 0, written = 0; start < scenario.length;) {
    let end = Math.min(scenario.length, start + pieceText);
    // A surrogate pair stays whole.
    if (end < scenario.length && isHighSurrogate(scenario.charCodeAt(end - 1))) --end;
    const into = core.HEAPU8.subarray(address + written, address + size);
    written += encoder.encodeInto(scenario.slice(start, end), into).written;
    start = end;
    yield;
  }
  for (;;) {
    const state = core._kt_play_resume(piecePlay);
    if (state !== 0) return state;
    yield;
  }
}

// Copies `count` bytes of the module's memory at `address`.
function bytes(address, count) {
  return core.HEAPU8.slice(address, address + count);
}

// Why the core gave up the play: "LINE: message" for a bad line.
function playError() {
  const line = core._kt_play_error_line();
  const message = cString(core._kt_play_error());
  return new Error(line > 0 ? `${line}: ${message}` : message);
}

function play(scenario, signal) {
  signal?.throwIfAborted();
  cancelPlay('a newer play() began');
  return new Promise((resolve, reject) => {
    const pieces = playPieces(scenario);
    const onAbort = () => run.cancel(signal.reason);
    const end = () => {
      running = null;
      signal?.removeEventListener('abort', onAbort);
    };
    const run = {
      cancel(reason) {
        core._kt_play_cancel();
        end();
        reject(reason);
      },
    };
    const finish = (state) => {
      end();
      if (state !== 1) {
        reject(playError());
        return;
      }
      const frame = bytes(core._kt_played_frame(), pictureBytes(3));
      const fields = bytes(core._kt_played_fields(), 2 * table.fieldCells);
      showControls();
      show();
      // The scenario's own ticks took the place of the time it ran.
      sleep();
      wake();
      resolve({frame, fields});
    };
    const slice = () => {
      if (running !== run) return;
      const until = performance.now() + sliceMs;
      try {
        for (let count = 0; count < mostPiecesPerSlice; ++count) {
          const {done, value} = pieces.next();
          if (done) {
            finish(value);
            return;
          }
          if (performance.now() >= until) break;
        }
      } catch (error) {
        run.cancel(error);
        return;
      }
      nextSlice(slice);
    };
    running = run;
    signal?.addEventListener('abort', onAbort);
    slice();
  });
}

// --- Loading -----------------------------------------------------------------------
// The module's code is fetched here, so that the page can show how much of
// it has come. What goes wrong is said in German; what exactly went wrong
// is for the console.

const loading = document.createElement('p');
const loadingLabel = document.createElement('label');
const loadingBar = document.createElement('progress');
loading.id = 'loading';
loading.setAttribute('role', 'status');
loadingLabel.append('Kieselteich wird geladen … ', loadingBar);
loading.append(loadingLabel);
failure.before(loading);
view.setAttribute('aria-busy', 'true');

// A reason to show the reader as it is.
class LoadFailure extends Error {}

async function fetchCode(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  const total = Number(response.headers.get('content-length'));
  if (!response.body || !(total > 0)) return response.arrayBuffer();
  loadingBar.max = total;
  const parts = [];
  const reader = response.body.getReader();
  for (let received = 0; ;) {
    const {done, value} = await reader.read();
    if (done) break;
    parts.push(value);
    received += value.length;
    loadingBar.value = Math.min(received, total);
  }
  return new Blob(parts).arrayBuffer();
}

async function start() {
  if (!haveWebAssembly) {
    throw new LoadFailure('Dieser Browser kann kein WebAssembly ausführen, ' +
                          'und ohne kann Kieselteich nicht laufen.');
  }
  const [{default: makeCore}, wasmBinary] =
    await Promise.all([import(`./${moduleName}.js`), fetchCode(`./${moduleName}.wasm`)]);
  core = await makeCore({wasmBinary});
  table = JSON.parse(cString(core._kt_table()));
  kernels = cString(core._kt_start(wantsPlain ? 1 : 0));
  buildControls();
  showControls();
  for (const action of early.splice(0)) action();
  loading.remove();
  view.removeAttribute('aria-busy');
  enableControls(true);
  show();
  wake();
}

const ready = start();
ready.catch((error) => {
  core = null;
  loading.remove();
  view.removeAttribute('aria-busy');
  failure.textContent = error instanceof LoadFailure ? error.message
    : 'Kieselteich konnte nicht geladen werden. Bitte die Verbindung prüfen und die Seite neu laden.';
  failure.hidden = false;
  console.error(error);
});

// --- The script interface ----------------------------------------------------------

function loaded() {
  if (!core) throw new Error('Kieselteich is still loading: await kieselteich.ready first');
}

// A whole number within 32 bits, as the scenario language takes them.
function int32(value, name) {
  if (typeof value !== 'number') {
    throw new TypeError(`${name} must be a number, not ${value === null ? 'null' : typeof value}`);
  }
  if (!Number.isInteger(value) || value < -2147483648 || value > 2147483647) {
    throw new RangeError(`${name} must be a 32-bit integer, not ${value}`);
  }
  return value;
}

window.kieselteich = Object.freeze({
  /// Resolves when the page runs; rejects when it cannot load.
  ready,
  /// A drop at cell (x, y), 0..255 each, of `amplitude` (a click's when
  /// left out), with the strength the control shows. Each must be a whole
  /// number within 32 bits.
  drop(x, y, amplitude) {
    loaded();
    const cell = [int32(x, 'x'), int32(y, 'y')];
    const height = amplitude === undefined ? table.dropAmplitude : int32(amplitude, 'amplitude');
    core._kt_drop(...cell, height);
    wake();
  },
  /// Calm water, as the "Zurücksetzen" button; ends a play in progress.
  reset() {
    loaded();
    resetWater();
  },
  /// Plays a scenario in the runner's language on a fresh pond, which the
  /// page then shows and runs on; until then the page's pond runs on as
  /// ever. Resolves to {frame, fields}: the shown picture as 256 x 256 RGB
  /// bytes and CurField then OldField as save-fields writes them; rejects
  /// with "LINE: message" for a bad line, and with an AbortError when
  /// `signal` aborts, a newer play() begins or reset() calms the water first.
  async play(scenario, {signal} = {}) {
    if (typeof scenario !== 'string') throw new TypeError('play takes the scenario as a string');
    if (signal !== undefined && !(signal instanceof AbortSignal)) {
      throw new TypeError('play takes an AbortSignal as its signal');
    }
    await ready;
    return play(scenario, signal);
  },
  /// The kernels the page runs ("simd128" or "plain").
  get kernels() {
    return kernels;
  },
  /// Timer ticks run since the page started; none run while the water is calm.
  get ticks() {
    return ticks;
  },
  /// The bytes of memory the core holds.
  get memoryBytes() {
    return core ? core.HEAPU8.length : 0;
  },
});

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('./service-worker.js').catch((error) => {
    console.warn(`Kieselteich works online only here: ${error.message}`);
  });
}
