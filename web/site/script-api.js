// window.kieselteich, the page's script interface: what its controls do,
// and scenarios played and recorded as GIFs as the runner does, for tests
// and for anyone who drives the page from a script. It is the page's
// <kiesel-teich>'s own methods (element.js), with the page's words: play()
// resolves to the frame and the fields alone, picture() takes a file's
// bytes.

/// The interface to the page's element `pond` ({table}'s limits); `ready`
/// resolves when the page runs.
export function scriptInterface(pond, {ready, table}) {
  function loaded() {
    if (!pond.kernels) throw new Error('Kieselteich is still loading: await kieselteich.ready first');
    return pond;
  }

  return Object.freeze({
    /// Resolves when the page runs; rejects when it cannot load.
    ready,
    /// A drop at cell (x, y), 0..255 each, of `amplitude` (a click's when
    /// left out), with the strength the control shows. Each must be a whole
    /// number within 32 bits.
    drop(x, y, amplitude) {
      loaded().drop(x, y, amplitude);
    },
    /// Calm water, as the "Zurücksetzen" button; ends a play in progress.
    reset() {
      loaded().reset();
    },
    /// Plays a scenario in the runner's language on a fresh pond, which the
    /// page then shows and runs on; until then the page's pond runs on as
    /// ever. Resolves to {frame, fields}: the shown picture as 256 x 256 RGB
    /// bytes and CurField then OldField as save-fields writes them; rejects
    /// with "LINE: message" for a bad line, and with an AbortError when
    /// `signal` aborts, a newer play() begins or reset() calms the water first.
    async play(scenario, {signal} = {}) {
      if (typeof scenario !== 'string') throw new TypeError('play takes the scenario as a string');
      await ready;
      const {frame, fields} = await pond.play(scenario, {signal});
      return {frame, fields};
    },
    /// The session at one instant: {scenario, frame, fields}, the scenario
    /// text of what was done since the page started or a scenario was last
    /// opened, and the shown picture and the fields as play() gives them for
    /// that scenario.
    async snapshot() {
      await ready;
      return pond.snapshot();
    },
    /// The GIF that `kieselteich-cli --gif FILE --every EVERY --fps FPS
    /// --gif-from FROM` writes for the scenario, as a Uint8Array, made on a
    /// pond of its own; the options as the runner's (1, 50 and 1 when left
    /// out), with its limits and errors.
    async gif(scenario, {every, fps, from, signal} = {}) {
      if (typeof scenario !== 'string') throw new TypeError('gif takes the scenario as a string');
      await ready;
      return pond.gif(scenario, {every, fps, from, signal});
    },
    /// Puts the picture of a PNG or JPEG file (its bytes, an ArrayBuffer or a
    /// Uint8Array) under the water in place of the textured one, as "Bild
    /// laden …" does, kept under `name` for play()'s `picture NAME` lines.
    /// Rejects with the reason ("Das Bild „bild“ ist kein PNG- oder
    /// JPEG-Bild", …) when the file cannot be, with a RangeError for a file
    /// larger than any picture's (the table's maxPictureFileBytes), and with
    /// an AbortError when `signal` aborts first; nothing changes then.
    async picture(bytes, name = 'bild', {signal} = {}) {
      if (!(bytes instanceof ArrayBuffer || bytes instanceof Uint8Array)) {
        throw new TypeError('picture takes the file as an ArrayBuffer or a Uint8Array');
      }
      if (typeof name !== 'string') throw new TypeError('picture takes the name as a string');
      const most = table.maxPictureFileBytes;
      if (bytes.byteLength > most) {
        throw new RangeError(`picture takes a file of at most ${most} bytes, not ${bytes.byteLength}`);
      }
      await ready;
      await pond.loadPicture(new Blob([bytes]), {name, signal});
    },
    /// Stops the timer, as "Anhalten" does; drops still land, and show at the next step.
    pause() {
      loaded().pause();
    },
    /// Runs the timer again, as "Weiter" does.
    resume() {
      loaded().resume();
    },
    /// One tick, as "Schritt" does: the timer stops first if it runs.
    step() {
      loaded().step();
    },
    /// Whether the timer stands.
    get paused() {
      return pond.paused;
    },
    /// The kernels the page runs ("simd128" or "plain").
    get kernels() {
      return pond.kernels;
    },
    /// Timer ticks and steps run since the page started; none run while the
    /// water is calm or the timer stands.
    get ticks() {
      return pond.ticks;
    },
    /// The bytes of memory the core holds.
    get memoryBytes() {
      return pond.memoryBytes;
    },
  });
}
