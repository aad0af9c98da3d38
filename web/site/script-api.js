// window.kieselteich, the page's script interface: what its controls do,
// and scenarios played and recorded as GIFs as the runner does, for tests
// and for anyone who drives the page from a script.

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

/// The interface to `page` ({pond}) once `ready` has resolved, through its
/// `timer`, `runs` and `pictures`; `resetWater()` does what "Zurücksetzen" does.
export function scriptInterface(page, {ready, timer, runs, pictures, resetWater}) {
  function loaded() {
    if (!page.pond) throw new Error('Kieselteich is still loading: await kieselteich.ready first');
    return page.pond;
  }

  return Object.freeze({
    /// Resolves when the page runs; rejects when it cannot load.
    ready,
    /// A drop at cell (x, y), 0..255 each, of `amplitude` (a click's when
    /// left out), with the strength the control shows. Each must be a whole
    /// number within 32 bits.
    drop(x, y, amplitude) {
      const pond = loaded();
      const cell = [int32(x, 'x'), int32(y, 'y')];
      const height = amplitude === undefined ? pond.table.dropAmplitude : int32(amplitude, 'amplitude');
      pond.drop(...cell, height);
      timer.wake();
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
      const {frame, fields} = await runs.play(scenario, {signal});
      return {frame, fields};
    },
    /// The session at one instant: {scenario, frame, fields}, the scenario
    /// text of what was done since the page started or a scenario was last
    /// opened, and the shown picture and the fields as play() gives them for
    /// that scenario.
    async snapshot() {
      await ready;
      const scenario = page.pond.scenario();
      return {scenario, ...page.pond.state()};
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
      const {table} = page.pond;
      const choice = {
        every: gifOption(every, 'every', 1, table.gifMostEvery, true),
        fps: gifOption(fps === undefined ? table.gifMostFps : fps, 'fps', table.gifLeastFps, table.gifMostFps, false),
        from: gifOption(from, 'from', 1, table.gifMostFrom, true),
      };
      const gif = await runs.makeGif(scenario, choice, {signal});
      return new Uint8Array(await gif.arrayBuffer());
    },
    /// Puts the picture of a PNG or JPEG file (its bytes, an ArrayBuffer or a
    /// Uint8Array) under the water in place of the textured one, as "Bild
    /// laden …" does, kept under `name` for play()'s `picture NAME` lines.
    /// Rejects with the reason ("Das Bild „bild“ ist kein PNG- oder
    /// JPEG-Bild", …) when the file cannot be, with a RangeError for a file
    /// larger than any picture's (kt_table's maxPictureFileBytes), and with
    /// an AbortError when `signal` aborts first; nothing changes then.
    async picture(bytes, name = 'bild', {signal} = {}) {
      if (!(bytes instanceof ArrayBuffer || bytes instanceof Uint8Array)) {
        throw new TypeError('picture takes the file as an ArrayBuffer or a Uint8Array');
      }
      if (typeof name !== 'string') throw new TypeError('picture takes the name as a string');
      if (signal !== undefined && !(signal instanceof AbortSignal)) {
        throw new TypeError('picture takes an AbortSignal as its signal');
      }
      await ready;
      const most = page.pond.table.maxPictureFileBytes;
      if (bytes.byteLength > most) {
        throw new RangeError(`picture takes a file of at most ${most} bytes, not ${bytes.byteLength}`);
      }
      await pictures.load(new Blob([bytes]), name, {signal});
    },
    /// Stops the timer, as "Anhalten" does; drops still land, and show at the next step.
    pause() {
      loaded();
      timer.setPaused(true);
    },
    /// Runs the timer again, as "Weiter" does.
    resume() {
      loaded();
      timer.setPaused(false);
    },
    /// One tick, as "Schritt" does: the timer stops first if it runs.
    step() {
      loaded();
      timer.step();
    },
    /// Whether the timer stands.
    get paused() {
      return timer.paused;
    },
    /// The kernels the page runs ("simd128" or "plain").
    get kernels() {
      return page.pond?.kernels ?? '';
    },
    /// Timer ticks and steps run since the page started; none run while the
    /// water is calm or the timer stands.
    get ticks() {
      return timer.ticks;
    },
    /// The bytes of memory the core holds.
    get memoryBytes() {
      return page.pond?.memoryBytes ?? 0;
    },
  });
}
