// The page: loads the core, builds its controls from the core's table,
// forwards the controls, the pointer and the timer to the core's event
// surface as the window forwards its widgets' signals, and shows the pond's
// picture. The core keeps the session as a scenario, which the page saves,
// puts into links and records GIFs from. window.kieselteich is the page's
// script interface.
//
// The main thread stays free: a scenario plays in slices of a few
// milliseconds between which the page takes input and paints, and the
// timer's ticks are never more than one frame's worth.
import {showInputHints} from './input-hint.js';
import {DamagedLink, holdsScenario, linkScenario, scenarioLink} from './scenario-link.js';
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
const message = document.getElementById('message');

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
// tick would change nothing, and every event wakes it. Paused, it sleeps
// whatever happens: drops land, and show at the next step.

let paused = false;
let frameAsked = false;
let lastFrame = null; // time of the last frame, null while asleep or hidden
let dueMs = 0; // time owed to ticks not yet run

function frame(now) {
  frameAsked = false;
  if (document.hidden || paused) {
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
  if (!core || paused) return;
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
//
// While "Wände zeichnen" is ticked, a press and a drag draw walls instead;
// the right button or Shift erases. One pointer (or the keys) draws at a
// time, since the core joins the dabs of a stroke into one line.

const activePointers = new Set();
const early = [];
const drawBox = document.getElementById('draw-walls');
const drawWallsLabel = 'Wände zeichnen';

// The stroke being drawn: {by, erase}, `by` the pointer's id or 'keys'.
let stroke = null;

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

// The brush at view positions `positions`; the wall shows at once, running
// or not, and the first dab ticks "eigene Wände".
function strokeAt(positions, erase) {
  for (const [x, y] of positions) core._kt_stroke_wall(x, y, erase ? 1 : 0);
  showControls();
  show();
}

function beginStroke(by, erase) {
  if (stroke) return false;
  stroke = {by, erase};
  return true;
}

function endStroke(by) {
  if (stroke?.by !== by) return;
  stroke = null;
  forward(() => core._kt_end_stroke());
}

view.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  const drawing = drawBox.checked;
  if (drawing && !beginStroke(event.pointerId, event.button === 2 || event.shiftKey)) return;
  activePointers.add(event.pointerId);
  // Moves outside the view go on drawing, as with the window's mouse grab.
  // Events a script made have no pointer to capture.
  try {
    view.setPointerCapture(event.pointerId);
  } catch {
    // drawing goes on while the pointer stays over the view
  }
  const place = viewPlace(event);
  if (drawing) {
    const {erase} = stroke;
    forward(() => strokeAt([viewPosition(place)], erase));
  } else {
    forward(() => core._kt_press(...viewPosition(place)));
  }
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
  if (stroke?.by === event.pointerId) {
    const {erase} = stroke;
    forward(() => strokeAt(places.map(viewPosition), erase));
    return;
  }
  forward(() => {
    for (const place of places) core._kt_move(...viewPosition(place));
  });
});

function lift(event) {
  if (!activePointers.delete(event.pointerId)) return;
  if (stroke?.by === event.pointerId) {
    endStroke(event.pointerId);
  } else if (![...activePointers].some((id) => id !== stroke?.by)) {
    forward(() => core._kt_release());
  }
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
  // Whether the keys held draw walls: decided at their press, as a pointer's.
  let keysDraw = false;
  attachViewKeys(view, document.getElementById('cursor'),
    {cells: table.pictureSize, scale: table.viewScale}, {
      press: (x, y, shift) => {
        keysDraw = drawBox.checked;
        if (!keysDraw) {
          core._kt_press(x, y);
        } else if (beginStroke('keys', shift)) {
          strokeAt([[x, y]], shift);
        }
        wake();
      },
      move: (x, y) => {
        if (!keysDraw) {
          core._kt_move(x, y);
        } else if (stroke?.by === 'keys') {
          strokeAt([[x, y]], stroke.erase);
        }
        wake();
      },
      release: () => {
        if (keysDraw) {
          endStroke('keys');
        } else {
          core._kt_release();
        }
      },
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

  drawBox.autocomplete = 'off';
  drawBox.after(` ${drawWallsLabel}`);
  drawBox.addEventListener('change', () => view.classList.toggle('drawing', drawBox.checked));
  buildPictureControls();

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
// A scenario is measured, copied into the core, read and played on a
// session of its own, all in slices, so that the page keeps answering
// however long it is or runs. Meanwhile the page's session runs on and
// takes the pointer and the controls as ever; when the scenario is done its
// session takes the page's place, with the controls as the scenario left
// them. A newer play(), reset() or the AbortSignal given ends a play early.
// A GIF is made the same way, on a session of its own that then goes.

// One slice: as many pieces of work as fit in this time, at least one.
const sliceMs = 5;
// A bound on a slice's pieces that holds even where the clock stands still.
const mostPiecesPerSlice = 64;
// Pieces: this many UTF-16 units of the text measured or copied (or bytes
// copied), or this many of the core's units of work (commands, ticks, a
// few lines read); a GIF's tick also encodes a frame.
const pieceText = 1 << 18;
const piecePlay = 8;
const pieceGif = 1;

// The run in progress of each kind, {cancel(reason)} while there is one.
const playing = {run: null};
const makingGif = {run: null};

// Ends the play in progress, which rejects with an AbortError.
function cancelPlay(why) {
  playing.run?.cancel(new DOMException(`The scenario was not played to its end: ${why}`, 'AbortError'));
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

// Copies the scenario, text or bytes, to where begin(size) asks for it,
// in pieces, each followed by a yield.
function* copyScenario(scenario, begin) {
  // Bytes are a file's or a link's, no longer than the core needs to know
  // that they are too long: the core measures them itself.
  const size = typeof scenario === 'string' ? yield* scenarioBytes(scenario) : scenario.length;
  const address = begin(size);
  if (address === 0) throw new Error('out of memory');
  if (typeof scenario !== 'string') {
    for (let start = 0; start < size; start += pieceText) {
      core.HEAPU8.set(scenario.subarray(start, start + pieceText), address + start);
      yield;
    }
    return;
  }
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
}

// A run's work in pieces, each followed by a yield: the copy, then
// resume(budget) until it is done; returns the core's last word, 1 when
// the scenario is done, 2 when it failed.
function* runPieces(scenario, begin, resume, budget) {
  yield* copyScenario(scenario, begin);
  for (;;) {
    const state = resume(budget);
    if (state !== 0) return state;
    yield;
  }
}

// Copies `count` bytes of the module's memory at `address`.
function bytes(address, count) {
  return core.HEAPU8.slice(address, address + count);
}

// Why the core gave up a run: "LINE: message" for a bad line.
function runError() {
  const line = core._kt_run_error_line();
  const text = cString(core._kt_run_error());
  return new Error(line > 0 ? `${line}: ${text}` : text);
}

// The state the core kept last: {frame, fields}.
function keptState() {
  return {
    frame: bytes(core._kt_kept_frame(), pictureBytes(3)),
    fields: bytes(core._kt_kept_fields(), 2 * table.fieldCells),
  };
}

// Runs `pieces` in slices as the one run of its `kind`; resolves to what
// finish(state) returns at their end. `signal` or kind.run.cancel(reason)
// ends it early, and cancelCore() then drops what the core holds of it.
function runInSlices(kind, pieces, signal, {cancelCore, finish}) {
  return new Promise((resolve, reject) => {
    const onAbort = () => run.cancel(signal.reason);
    const end = () => {
      if (kind.run === run) kind.run = null;
      signal?.removeEventListener('abort', onAbort);
    };
    const run = {
      cancel(reason) {
        cancelCore();
        end();
        reject(reason);
      },
    };
    const slice = () => {
      if (kind.run !== run) return;
      const until = performance.now() + sliceMs;
      try {
        for (let count = 0; count < mostPiecesPerSlice; ++count) {
          const {done, value} = pieces.next();
          if (done) {
            end();
            resolve(finish(value));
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
    kind.run = run;
    signal?.addEventListener('abort', onAbort);
    slice();
  });
}

// `scenario`: text, or a file's or a link's bytes.
function play(scenario, signal) {
  signal?.throwIfAborted();
  cancelPlay('a newer play() began');
  const pieces = runPieces(scenario, (size) => core._kt_play_begin(size),
    (budget) => core._kt_play_resume(budget), piecePlay);
  return runInSlices(playing, pieces, signal, {
    cancelCore: () => core._kt_play_cancel(),
    finish: (state) => {
      if (state !== 1) throw runError();
      const played = keptState();
      sessionReplaced();
      showControls();
      show();
      // The scenario's own ticks took the place of the time it ran.
      sleep();
      wake();
      return played;
    },
  });
}

// The GIF's bytes; `choice` is {every, fps, from}, checked.
function makeGif(scenario, {every, fps, from}, signal) {
  signal?.throwIfAborted();
  makingGif.run?.cancel(
    new DOMException('The GIF was not made to its end: a newer gif() began', 'AbortError'));
  const pieces = runPieces(scenario, (size) => core._kt_gif_begin(size, every, fps, from),
    (budget) => core._kt_gif_resume(budget), pieceGif);
  return runInSlices(makingGif, pieces, signal, {
    cancelCore: () => core._kt_gif_cancel(),
    finish: (state) => {
      if (state !== 1) throw runError();
      const gif = bytes(core._kt_gif_bytes(), core._kt_gif_size());
      core._kt_gif_cancel();
      return gif;
    },
  });
}

// --- The session ----------------------------------------------------------------------
// What was done since the page started, or since the scenario last opened,
// as the core keeps it: saved as a file, put into a link, a stretch of it
// recorded as a GIF. Opening a scenario (a file chosen or dropped, or a
// link) plays it on a fresh pond, which then runs on; one that cannot be
// opened changes nothing, and the page says why.

const sessionButtons = document.getElementById('session');
const buttons = {};
const fileChooser = document.createElement('input');

// The session so far as scenario text.
function sessionScenario() {
  const address = core._kt_session_scenario();
  return new TextDecoder().decode(core.HEAPU8.subarray(address,
    address + core._kt_session_scenario_length()));
}

function say(text) {
  message.textContent = text;
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  // The download has taken the blob's bytes by the next task.
  nextSlice(() => URL.revokeObjectURL(link.href));
}

// The timer runs or stands; a step is one tick, standing.
function setPaused(state) {
  paused = state;
  buttons.pause.textContent = paused ? table.resumeLabel : table.pauseLabel;
  if (paused) {
    sleep();
  } else {
    wake();
  }
}

function stepOnce() {
  if (!paused) setPaused(true);
  core._kt_ticks(1);
  ++ticks;
  show();
}

// A stretch being recorded: {from}, the first tick it holds; a stretch
// recorded: {scenario, from, ticks}, the session at its end.
let recording = null;
let recorded = null;

// Whether the GIF of the recorded stretch would hold a frame.
function recordedHasFrame() {
  const every = table.recordingEvery;
  return recorded !== null &&
    Math.floor(recorded.ticks / every) > Math.floor((recorded.from - 1) / every);
}

function showRecording() {
  buttons.record.textContent = recording ? table.stopRecordingLabel : table.startRecordingLabel;
  buttons.saveGif.hidden = !recordedHasFrame();
}

function toggleRecording() {
  const ticksRun = core._kt_session_ticks();
  if (recording) {
    recorded = {scenario: sessionScenario(), from: recording.from, ticks: ticksRun};
    recording = null;
  } else {
    recording = {from: ticksRun + 1};
  }
  showRecording();
}

// A scenario opened begins a new session: a stretch being recorded ends
// with the old one.
function sessionReplaced() {
  if (!recording) return;
  recording = null;
  showRecording();
}

async function saveGif() {
  const {scenario, from} = recorded;
  try {
    const gif = await makeGif(scenario, {every: table.recordingEvery, fps: table.recordingFps, from});
    download(new Blob([gif], {type: 'image/gif'}), 'kieselteich.gif');
  } catch (error) {
    if (error.name === 'AbortError') return;
    say(error.message);
    console.error(error);
  }
}

async function copyLink() {
  const link = await scenarioLink(sessionScenario(), location.href);
  if (link.length > table.maxLinkLength) {
    say(table.linkTooLong);
    return;
  }
  // The scenario names a picture of one's own, which the link cannot carry.
  const lacking = core._kt_used_own_picture() ? ` ${linkLacksPictureText}` : '';
  try {
    await navigator.clipboard.writeText(link);
    say(`${table.linkCopied}${lacking}`);
  } catch {
    // Where the page may not write to the clipboard, the address bar
    // holds the link to copy.
    history.replaceState(null, '', link);
    say(`Der Link steht jetzt in der Adresszeile.${lacking}`);
  }
}

// A scenario that cannot be opened, in words to show as they are.
class Refusal extends Error {}

// The openings begun; the view is busy until the last has ended.
let openings = 0;

// Plays what readScenario() resolves to (a scenario's bytes) as the page's
// new session; says why when it cannot.
async function openScenario(readScenario) {
  const opening = ++openings;
  view.setAttribute('aria-busy', 'true');
  try {
    await play(await readScenario());
    say('');
  } catch (error) {
    if (error.name !== 'AbortError') {
      say(error instanceof Refusal ? error.message : `${table.cannotOpenScenario}${error.message}`);
    }
  } finally {
    if (opening === openings) view.removeAttribute('aria-busy');
  }
}

// A file: no more of it is read than the core needs to know it is too long.
function openFile(file) {
  openScenario(async () =>
    new Uint8Array(await file.slice(0, table.maxScenarioBytes + 1).arrayBuffer()));
}

function openLink() {
  if (!holdsScenario(location.hash)) return;
  const hash = location.hash;
  openScenario(async () => {
    try {
      return await linkScenario(hash, table.maxScenarioBytes + 1);
    } catch (error) {
      if (!(error instanceof DamagedLink)) throw error;
      console.warn(`The link holds no scenario: ${error.message}`);
      throw new Refusal(table.linkDamaged);
    }
  });
}

function buildSessionControls() {
  const actions = [
    ['pause', table.pauseLabel, () => setPaused(!paused)],
    ['step', table.stepLabel, stepOnce],
    ['open', table.openScenarioLabel, () => fileChooser.click()],
    ['saveScenario', table.saveScenarioLabel, () => download(
      new Blob([sessionScenario()], {type: 'text/plain'}), 'kieselteich.txt')],
    ['savePicture', table.savePictureLabel,
      () => view.toBlob((png) => download(png, 'kieselteich.png'), 'image/png')],
    ['record', table.startRecordingLabel, toggleRecording],
    ['saveGif', table.saveGifLabel, saveGif],
    ['copyLink', table.copyLinkLabel, copyLink],
  ];
  for (const [name, label, action] of actions) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = name.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
    button.textContent = label;
    button.addEventListener('click', action);
    buttons[name] = button;
    sessionButtons.append(button);
  }
  fileChooser.type = 'file';
  fileChooser.id = 'open-file';
  fileChooser.accept = '.txt,text/plain';
  fileChooser.hidden = true;
  fileChooser.addEventListener('change', () => {
    const [file] = fileChooser.files;
    fileChooser.value = '';
    if (file) openFile(file);
  });
  buttons.open.after(fileChooser);
  showRecording();
}

// --- Pictures of one's own -------------------------------------------------------------
// A PNG or JPEG file, chosen, dropped or given to kieselteich.picture(),
// takes the textured picture's place under the water. The core checks the
// file by its header before it decodes anything, and refuses it in words
// that name it; nothing changes then. It keeps each picture under its name
// for as long as the tab is open, so that play() finds the picture of a
// `picture NAME` line that the session recorded.

const loadPictureLabel = 'Bild laden …';
const linkLacksPictureText = 'Der Link enthält das eigene Bild nicht.';
const pictureChooser = document.createElement('input');

// What PNG and JPEG files begin with: what tells a picture dropped from a
// scenario dropped.
const pictureSignatures = [
  [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a],
  [0xff, 0xd8, 0xff],
];

async function isPictureFile(file) {
  const head = new Uint8Array(await file.slice(0, 8).arrayBuffer());
  return pictureSignatures.some((signature) => signature.every((byte, i) => head[i] === byte));
}

// Puts the picture of file `bytes` under the water, kept under `name`;
// throws a Refusal with the core's words when the file cannot be.
function loadPicture(bytes, name) {
  const nameBytes = new TextEncoder().encode(name);
  const address = core._kt_picture_begin(nameBytes.length, bytes.length);
  if (address === 0) throw new Error('out of memory');
  core.HEAPU8.set(nameBytes, address);
  core.HEAPU8.set(bytes, address + nameBytes.length);
  const refusal = core._kt_picture_load();
  if (refusal !== 0) throw new Refusal(cString(refusal));
  show();
  wake();
}

async function openPicture(file) {
  try {
    loadPicture(new Uint8Array(await file.arrayBuffer()), file.name);
    say('');
  } catch (error) {
    say(error.message);
    if (!(error instanceof Refusal)) console.error(error);
  }
}

function buildPictureControls() {
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'load-picture';
  button.textContent = loadPictureLabel;
  button.addEventListener('click', () => pictureChooser.click());
  pictureChooser.type = 'file';
  pictureChooser.id = 'load-picture-file';
  pictureChooser.accept = '.png,.jpg,.jpeg,image/png,image/jpeg';
  pictureChooser.hidden = true;
  pictureChooser.addEventListener('change', () => {
    const [file] = pictureChooser.files;
    pictureChooser.value = '';
    if (file) openPicture(file);
  });
  document.getElementById('plain-box').after(button, pictureChooser);
}

// A file dropped anywhere on the page, onto the view or beside it, opens
// instead of taking the page's place: a picture goes under the water, any
// other file is played as a scenario. While the core loads, it is refused.
const carriesFiles = (event) => event.dataTransfer?.types.includes('Files');
document.addEventListener('dragover', (event) => {
  if (carriesFiles(event)) event.preventDefault();
});
document.addEventListener('drop', async (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  const [file] = event.dataTransfer.files;
  if (!core || !file) return;
  if (await isPictureFile(file)) {
    openPicture(file);
  } else {
    openFile(file);
  }
});
// A link pasted into the address bar of the page opened.
window.addEventListener('hashchange', () => {
  if (core) openLink();
});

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
  buildSessionControls();
  showControls();
  for (const action of early.splice(0)) action();
  loading.remove();
  view.removeAttribute('aria-busy');
  enableControls(true);
  show();
  wake();
  openLink();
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

// A GIF option as the runner checks it: a number from `least` to `most`,
// whole where `whole`.
function gifOption(value, name, least, most, whole) {
  if (typeof value !== 'number') {
    throw new TypeError(`${name} must be a number, not ${value === null ? 'null' : typeof value}`);
  }
  if (!(value >= least && value <= most) || (whole && !Number.isInteger(value))) {
    throw new RangeError(`${name} wants a number from ${least} to ${most}, not ${value}`);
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
  /// The session at one instant: {scenario, frame, fields}, the scenario
  /// text of what was done since the page started or a scenario was last
  /// opened, and the shown picture and the fields as play() gives them for
  /// that scenario.
  async snapshot() {
    await ready;
    const scenario = sessionScenario();
    core._kt_keep_state();
    return {scenario, ...keptState()};
  },
  /// The GIF that `kieselteich-cli --gif FILE --every EVERY --fps FPS
  /// --gif-from FROM` writes for the scenario, as a Uint8Array, made on a
  /// pond of its own; the options as the runner's (1, 50 and 1 when left
  /// out), with its limits and errors. Rejects with "LINE: message" for a
  /// bad line, and with an AbortError when `signal` aborts or a newer gif()
  /// begins first.
  async gif(scenario, {every = 1, fps, from = 1, signal} = {}) {
    if (typeof scenario !== 'string') throw new TypeError('gif takes the scenario as a string');
    if (signal !== undefined && !(signal instanceof AbortSignal)) {
      throw new TypeError('gif takes an AbortSignal as its signal');
    }
    await ready;
    const choice = {
      every: gifOption(every, 'every', 1, table.gifMostEvery, true),
      fps: gifOption(fps === undefined ? table.gifMostFps : fps, 'fps', table.gifLeastFps, table.gifMostFps, false),
      from: gifOption(from, 'from', 1, Number.MAX_SAFE_INTEGER, true),
    };
    return makeGif(scenario, choice, signal);
  },
  /// Puts the picture of a PNG or JPEG file (its bytes, an ArrayBuffer or a
  /// Uint8Array) under the water in place of the textured one, as "Bild
  /// laden …" does, kept under `name` for play()'s `picture NAME` lines.
  /// Rejects with the reason ("Das Bild „bild“ ist kein PNG- oder
  /// JPEG-Bild", …) when the file cannot be; nothing changes then.
  async picture(bytes, name = 'bild') {
    let file = bytes;
    if (bytes instanceof ArrayBuffer) {
      file = new Uint8Array(bytes);
    } else if (!(bytes instanceof Uint8Array)) {
      throw new TypeError('picture takes the file as an ArrayBuffer or a Uint8Array');
    }
    if (typeof name !== 'string') throw new TypeError('picture takes the name as a string');
    await ready;
    loadPicture(file, name);
  },
  /// Stops the timer, as "Anhalten" does; drops still land, and show at the next step.
  pause() {
    loaded();
    setPaused(true);
  },
  /// Runs the timer again, as "Weiter" does.
  resume() {
    loaded();
    setPaused(false);
  },
  /// One tick, as "Schritt" does: the timer stops first if it runs.
  step() {
    loaded();
    stepOnce();
  },
  /// Whether the timer stands.
  get paused() {
    return paused;
  },
  /// The kernels the page runs ("simd128" or "plain").
  get kernels() {
    return kernels;
  },
  /// Timer ticks and steps run since the page started; none run while the
  /// water is calm or the timer stands.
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
