// The page: loads the core, forwards the controls, the pointer and the timer
// to its event surface as the window forwards its widgets' signals, and shows
// the pond's picture. window.kieselteich is the page's script interface.

// The window's timer interval.
const kTickMs = 3;
// The most ticks one frame runs: a frame up to 51 ms late still runs all of
// its ticks; after a longer pause (a busy machine, a tab in the background)
// the late ticks are dropped, as a desktop timer merges the fires it missed,
// instead of running in a burst.
const kMaxTicksPerFrame = 17;
const kViewSize = 512;
const kPictureSize = 256;
const kDefaultAmplitude = 16;

// A module of one function returning a SIMD value: valid only where the
// engine has WebAssembly SIMD.
const kSimdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // type: () -> v128
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b, // i32.const 0, i8x16.splat
]);

const wantsPlain = new URLSearchParams(location.search).get('kernels') === 'plain';
const moduleName = WebAssembly.validate(kSimdProbe) && !wantsPlain
  ? './kieselteich-core.js' : './kieselteich-core-plain.js';

let core = null;
let kernels = '';
let ticks = 0;

const view = document.getElementById('view');
const context = view.getContext('2d', {alpha: false});

function CString(address) {
  const heap = core.HEAPU8;
  let end = address;
  while (heap[end] !== 0) ++end;
  return new TextDecoder().decode(heap.subarray(address, end));
}

function Show() {
  const rgba = core._kt_rgba();
  const pixels = new Uint8ClampedArray(core.HEAPU8.buffer, rgba, 4 * kPictureSize * kPictureSize);
  context.putImageData(new ImageData(pixels, kPictureSize, kPictureSize), 0, 0);
}

// --- The timer ---------------------------------------------------------------
// Runs on animation frames: the ticks due since the last frame, all but the
// last unseen, then one picture. Time is summed, not ticks counted, since
// the page's clock is coarse (100 µs) and frames come at any interval.

let lastFrame = null;  // time of the last frame, null after a pause
let dueMs = 0;         // time owed to ticks not yet run

function Frame(now) {
  requestAnimationFrame(Frame);
  if (document.hidden) {
    lastFrame = null;
    return;
  }
  if (lastFrame !== null) dueMs += Math.max(0, now - lastFrame);
  lastFrame = now;
  let count = Math.floor(dueMs / kTickMs);
  dueMs -= count * kTickMs;
  if (count > kMaxTicksPerFrame) count = kMaxTicksPerFrame;
  if (count === 0) return;
  core._kt_ticks(count);
  ticks += count;
  Show();
}

// Time that passed while nothing could tick (hidden, or a scenario playing)
// is not owed.
function RestartTimer() {
  lastFrame = null;
  dueMs = 0;
}

document.addEventListener('visibilitychange', RestartTimer);

// --- The pointer on the view ---------------------------------------------------
// A press with any button, a pen or a finger drops at once; moving while
// pressed draws a trail; each finger draws its own. The button counts as
// held until the last pointer lifts.

const activePointers = new Set();

// The view position under the event: through the canvas's content box, so
// that borders, padding and any scale shift nothing.
function ViewPosition(event) {
  const box = view.getBoundingClientRect();
  const style = getComputedStyle(view);
  const edge = (side) =>
    parseFloat(style[`border${side}Width`]) + parseFloat(style[`padding${side}`]);
  const width = box.width - edge('Left') - edge('Right');
  const height = box.height - edge('Top') - edge('Bottom');
  return [
    Math.floor((event.clientX - box.left - edge('Left')) * kViewSize / width),
    Math.floor((event.clientY - box.top - edge('Top')) * kViewSize / height),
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
  core._kt_press(...ViewPosition(event));
});

view.addEventListener('pointermove', (event) => {
  if (!core || !activePointers.has(event.pointerId)) return;
  // Moves between two frames arrive coalesced; each one drops, as each of
  // the window's mouse moves does.
  const moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
  for (const move of moves.length > 0 ? moves : [event]) core._kt_move(...ViewPosition(move));
});

function Lift(event) {
  if (!activePointers.delete(event.pointerId)) return;
  if (activePointers.size === 0) core._kt_release();
}

view.addEventListener('pointerup', Lift);
view.addEventListener('pointercancel', Lift);
view.addEventListener('lostpointercapture', Lift);
view.addEventListener('contextmenu', (event) => event.preventDefault());

// --- The controls ----------------------------------------------------------------

class TSpinEdit {
  // `element` holds the spinbutton (.spin-value) and its two buttons;
  // `changed` is called after each step.
  constructor(element, changed) {
    this.box = element.querySelector('[role="spinbutton"]');
    this.minimum = Number(this.box.getAttribute('aria-valuemin'));
    this.maximum = Number(this.box.getAttribute('aria-valuemax'));
    this.value = Number(this.box.getAttribute('aria-valuenow'));
    this.changed = changed;
    this.box.addEventListener('keydown', (event) => {
      if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
      event.preventDefault();
      this.Step(event.key === 'ArrowUp' ? 1 : -1);
    });
    this.AddButton(element.querySelector('.spin-up'), 1);
    this.AddButton(element.querySelector('.spin-down'), -1);
  }

  // A button steps once when pressed and again and again while held.
  AddButton(button, direction) {
    let repeat = null;
    const stop = () => {
      clearTimeout(repeat);
      repeat = null;
    };
    const again = (delay) => {
      repeat = setTimeout(() => {
        this.Step(direction);
        again(100);
      }, delay);
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      this.box.focus();
      this.Step(direction);
      stop();
      again(400);
    });
    for (const end of ['pointerup', 'pointerleave', 'pointercancel']) {
      button.addEventListener(end, stop);
    }
    // A click that no pointer made (a screen reader's, the keyboard's).
    button.addEventListener('click', (event) => {
      if (event.detail === 0) this.Step(direction);
    });
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  Step(direction) {
    const value = Math.min(this.maximum, Math.max(this.minimum, this.value + direction));
    if (value === this.value) return;
    this.Set(value);
    this.changed();
  }

  Set(value) {
    this.value = value;
    this.box.textContent = String(value);
    this.box.setAttribute('aria-valuenow', String(value));
  }
}

const strength = new TSpinEdit(document.getElementById('strength-spin'), SettingsChanged);
const damping = new TSpinEdit(document.getElementById('damping-spin'), SettingsChanged);
const plainBox = document.getElementById('plain');
const obstacleButtons = [...document.querySelectorAll('input[name="obstacle"]')];

// A spin editor changed: both values are taken, as in the window.
function SettingsChanged() {
  if (core) core._kt_change_settings(strength.value, damping.value);
}

plainBox.addEventListener('change', () => {
  if (!core) return;
  core._kt_set_plain_background(plainBox.checked ? 1 : 0);
  Show();
});

for (const button of obstacleButtons) {
  button.addEventListener('change', () => {
    if (core && button.checked) core._kt_set_obstacle(Number(button.value));
  });
}

document.getElementById('reset').addEventListener('click', () => {
  if (!core) return;
  core._kt_reset_water();
  Show();
});

// The controls show what the event surface holds (after a scenario).
function ShowControls() {
  strength.Set(core._kt_strength());
  damping.Set(core._kt_damping());
  plainBox.checked = core._kt_plain_background() !== 0;
  const obstacle = core._kt_obstacle();
  for (const button of obstacleButtons) button.checked = Number(button.value) === obstacle;
}

// --- The script interface ----------------------------------------------------------

function Loaded() {
  if (!core) throw new Error('Kieselteich is still loading: await kieselteich.ready first');
}

function Int32(value, name) {
  const number = Number(value);
  if (!Number.isInteger(number) || number < -2147483648 || number > 2147483647) {
    throw new RangeError(`${name} must be a 32-bit integer, not ${value}`);
  }
  return number;
}

// Copies `count` bytes of the module's memory at `address`.
function Bytes(address, count) {
  return core.HEAPU8.slice(address, address + count);
}

function Play(scenario) {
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
  if (line > 0) throw new Error(`${line}: ${CString(core._kt_play_error())}`);
  if (line < 0) throw new Error(CString(core._kt_play_error()));
  const frame = Bytes(core._kt_played_frame(), 3 * kPictureSize * kPictureSize);
  const fields = Bytes(core._kt_played_fields(), 2 * kPictureSize * kPictureSize);
  ShowControls();
  Show();
  // The scenario's own ticks took the place of the time it ran.
  RestartTimer();
  return {frame, fields};
}

async function Start() {
  const {default: KieselteichCore} = await import(moduleName);
  core = await KieselteichCore();
  kernels = CString(core._kt_start(wantsPlain ? 1 : 0));
  Show();
  requestAnimationFrame(Frame);
}

const ready = Start();
ready.catch((error) => {
  const failure = document.getElementById('failure');
  failure.textContent = `Kieselteich konnte nicht geladen werden: ${error.message}`;
  failure.hidden = false;
  console.error(error);
});

window.kieselteich = Object.freeze({
  /// Resolves when the page runs.
  ready,
  /// A drop at cell (x, y), 0..255 each, of `amplitude` (16 as a click's),
  /// with the strength the control shows.
  drop(x, y, amplitude = kDefaultAmplitude) {
    Loaded();
    core._kt_drop(Int32(x, 'x'), Int32(y, 'y'), Int32(amplitude, 'amplitude'));
  },
  /// Calm water, as the "Zurücksetzen" button.
  reset() {
    Loaded();
    core._kt_reset_water();
    Show();
  },
  /// Plays a scenario in the runner's language on a fresh pond, which the
  /// page then shows and runs on. Resolves to {frame, fields}: the shown
  /// picture as 256 x 256 RGB bytes and CurField then OldField as
  /// save-fields writes them; rejects with "LINE: message" for a bad line.
  async play(scenario) {
    await ready;
    return Play(scenario);
  },
  /// The kernels the page runs ("simd128" or "plain").
  get kernels() {
    return kernels;
  },
  /// Timer ticks run since the page started.
  get ticks() {
    return ticks;
  },
});

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('./service-worker.js').catch((error) => {
    console.warn(`Kieselteich works online only here: ${error.message}`);
  });
}
