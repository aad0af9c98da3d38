// The core as the element sees it: the one module that calls emscripten's
// (core-loader.js fetches and starts it). It offers the core's C functions
// (web/pond_api.cpp and, in the worker's module, web/tools_api.cpp, whose
// EMSCRIPTEN_KEEPALIVE functions are the whole list) as plain methods:
// numbers and strings in and out, every byte kept copied out of the
// module's memory here, since that memory moves when it grows.
//
// One instance of the module serves every element of a page: each has a
// Pond of its own in it. The worker (core-worker.js) runs Tools on an
// instance of the tools module, which ends with its job.
import {table} from './core-table.js';

const pictureBytes = (channels) => channels * table.pictureSize * table.pictureSize;

/// One instance of the core's module: its memory, and strings and bytes
/// in and out of it.
export class Core {
  #module;

  /// `module` is a started instance of a module of `code` ({flavour, plain,
  /// module}: the flavour's name, whether the plain kernels were asked for,
  /// and its compiled WebAssembly.Module).
  constructor(module, code) {
    this.#module = module;
    this.code = code;
    /// The kernels the ponds run on ("simd128" or "plain").
    this.kernels = this.string(module._kt_kernels(code.plain ? 1 : 0));
    /// The largest block of pixels Pond.rgba() shows a cell as.
    this.largestShownScale = module._kt_largest_shown_scale();
  }

  /// The module's own functions, for Pond and Tools.
  get calls() {
    return this.#module;
  }

  get heap() {
    return this.#module.HEAPU8;
  }

  /// The bytes of memory the instance holds (it never gives any back).
  get memoryBytes() {
    return this.#module.HEAPU8.length;
  }

  /// The NUL-terminated UTF-8 at `address`.
  string(address) {
    const heap = this.heap;
    let end = address;
    while (heap[end] !== 0) ++end;
    return new TextDecoder().decode(heap.subarray(address, end));
  }

  /// The UTF-8 of `length` bytes at `address`.
  text(address, length) {
    return new TextDecoder().decode(this.heap.subarray(address, address + length));
  }

  /// A copy of `count` bytes at `address`.
  bytes(address, count) {
    return this.heap.slice(address, address + count);
  }

  /// Hands `parts` (Uint8Arrays, one after another) to the module through
  /// the room `reserve(size)` makes; returns the room's address. Throws a
  /// RangeError when there is no memory for them.
  give(parts, reserve) {
    const size = parts.reduce((total, part) => total + part.length, 0);
    const address = reserve(size);
    if (address === 0) throw new RangeError(`There is no memory for ${size} bytes`);
    let at = address;
    for (const part of parts) {
      this.heap.set(part, at);
      at += part.length;
    }
    return address;
  }

  /// Whether a file beginning with `head` (its first
  /// table.pictureSignatureBytes bytes, or all of a shorter one) is a picture.
  isPicture(head) {
    this.give([head], (size) => this.calls._kt_input(size));
    return this.calls._kt_is_picture(head.length) !== 0;
  }

  /// Whether the GIF of a recorded stretch from tick `from` to `ticks` would
  /// hold a frame.
  recordingHasGifFrame(from, ticks) {
    return this.calls._kt_recording_has_gif_frame(from, ticks) !== 0;
  }

  /// A new pond in this instance; a RangeError without the memory for one.
  newPond() {
    const handle = this.calls._kt_pond_new();
    if (handle === 0) throw new RangeError('There is no memory for another pond');
    return new Pond(this, handle);
  }
}

// `size` bytes of the module's memory at `address`, written in pieces with
// the memory found anew at each, since it may have grown in between.
class CoreBytes {
  constructor(core, address, size) {
    this.core = core;
    this.address = address;
    this.size = size;
  }

  /// Puts `bytes` at `at`.
  set(bytes, at) {
    this.core.heap.set(bytes, this.address + at);
  }

  /// Puts the UTF-8 of `text` at `at`, as far as it fits; returns the bytes written.
  encode(encoder, text, at) {
    return encoder.encodeInto(text, this.core.heap.subarray(this.address + at, this.address + this.size))
      .written;
  }
}

// Where a run's scenario goes (a play's, a GIF's), or null without memory.
function runBytes(core, address, size) {
  return address === 0 ? null : new CoreBytes(core, address, size);
}

// The error of a failed run: in German, its `line`, and its `runnerMessage`,
// the same in the runner's words as kieselteich-cli prints them after the
// file's name ("3: …").
function runError(german, runner, line) {
  const error = new Error(german);
  error.line = line;
  error.runnerMessage = line > 0 ? `${line}: ${runner}` : runner;
  return error;
}

/// One element's session in the core (kt::TSession), with what the element
/// asks of it besides: runs of scenarios in pieces, pictures, its state.
export class Pond {
  #core;
  #calls;
  #handle;
  #rgba = null;
  #rgbaScale = 0;

  constructor(core, handle) {
    this.#core = core;
    this.#calls = core.calls;
    this.#handle = handle;
  }

  get core() {
    return this.#core;
  }

  /// Ends the pond and gives back its memory; it takes nothing after.
  free() {
    this.#calls._kt_pond_free(this.#handle);
    this.#handle = 0;
    this.#rgba = null;
  }

  get freed() {
    return this.#handle === 0;
  }

  // --- Input on the view, in view positions (0 to the picture's size times
  // the view's scale) ------------------------------------------------------------
  // What the pointer and the keys do reaches the pond through these alone.

  /// A pointer (the browser's pointerId) goes down at view position (x, y)
  /// with `button` (the event's: 2 is the right one) and Shift or not; what
  /// that does, a drop, a wall or an erased wall, the core decides.
  pointerDown(pointer, x, y, button, shift) {
    this.#calls._kt_pointer_down(this.#handle, pointer, x, y, button, shift ? 1 : 0);
  }

  pointerMove(pointer, x, y) {
    this.#calls._kt_pointer_move(this.#handle, pointer, x, y);
  }

  pointerUp(pointer) {
    this.#calls._kt_pointer_up(this.#handle, pointer);
  }

  /// A key on the view (viewKeys' numbers); true when the view takes it.
  keyDown(key, shift) {
    return this.#calls._kt_key_down(this.#handle, key, shift ? 1 : 0) !== 0;
  }

  keyUp(key) {
    return this.#calls._kt_key_up(this.#handle, key) !== 0;
  }

  /// The view lost the keyboard: the keys held are let go.
  loseKeys() {
    this.#calls._kt_lose_keys(this.#handle);
  }

  /// The keyboard's cursor cell, [column, row].
  cursor() {
    return [this.#calls._kt_cursor(this.#handle, 0), this.#calls._kt_cursor(this.#handle, 1)];
  }

  /// The pebbles dropped so far, and the cell of the last, [column, row].
  drops() {
    return this.#calls._kt_drops(this.#handle);
  }

  lastDrop() {
    return [this.#calls._kt_last_drop(this.#handle, 0), this.#calls._kt_last_drop(this.#handle, 1)];
  }

  /// Whether the press just made placed no source, the most standing already.
  sourceRefused() {
    return this.#calls._kt_source_refused(this.#handle) !== 0;
  }

  // --- The controls and the timer ----------------------------------------------

  changeSettings(strength, damping) {
    this.#calls._kt_change_settings(this.#handle, strength, damping);
  }

  setPlainBackground(plain) {
    this.#calls._kt_set_plain_background(this.#handle, plain ? 1 : 0);
  }

  setObstacle(mode) {
    this.#calls._kt_set_obstacle(this.#handle, mode);
  }

  /// What a press on the view does, table.toolWords' index: 0 drops, 1
  /// draws walls, 2, 3 and 4 set the tank's sources, probe and screen.
  setTool(tool) {
    this.#calls._kt_set_tool(this.#handle, tool);
  }

  resetWater() {
    this.#calls._kt_reset_water(this.#handle);
  }

  drop(x, y, amplitude) {
    this.#calls._kt_drop(this.#handle, x, y, amplitude);
  }

  /// `count` timer ticks at once.
  tick(count) {
    this.#calls._kt_ticks(this.#handle, count);
  }

  /// Whether a tick would change nothing.
  still() {
    return this.#calls._kt_still(this.#handle) !== 0;
  }

  /// Shows the frame of the water as it stands, without a tick.
  redraw() {
    this.#calls._kt_redraw(this.#handle);
  }

  /// What the controls show: {strength, damping, plainBackground, obstacle, tool}.
  settings() {
    const calls = this.#calls;
    const handle = this.#handle;
    return {
      strength: calls._kt_strength(handle),
      damping: calls._kt_damping(handle),
      plainBackground: calls._kt_plain_background(handle) !== 0,
      obstacle: calls._kt_obstacle(handle),
      tool: calls._kt_tool(handle),
    };
  }

  // --- The ripple tank and its instruments -------------------------------------------

  /// The tank as tank() gives it.
  setTank({period, amplitude, phase, wave, edges, barrier: {x, slits, width, spacing}}) {
    this.#calls._kt_set_tank(this.#handle, period, amplitude, phase, table.sideWords.indexOf(wave),
      table.edgeWords.indexOf(edges), x, slits, width, spacing);
  }

  /// {period, amplitude, phase, wave, edges, barrier: {x, slits, width,
  /// spacing}, sources: [{x, y}, …]}: the oscillation the controls set,
  /// the plane wave's side and the edges by their words.
  tank() {
    const n = this.#doubles(this.#calls._kt_tank(this.#handle), 10 + 2 * table.mostSources);
    return {period: n[0], amplitude: n[1], phase: n[2], wave: table.sideWords[n[3]], edges: table.edgeWords[n[4]],
            barrier: {x: n[5], slits: n[6], width: n[7], spacing: n[8]},
            sources: Array.from({length: n[9]}, (_, i) => ({x: n[10 + 2 * i], y: n[11 + 2 * i]}))};
  }

  /// The probe (`screen` false) at cell `cells` ([x, y]), or the screen from
  /// cell [x0, y0] to [x1, y1] (`cells` [x0, y0, x1, y1]); null takes it away.
  placeInstrument(screen, cells) {
    const [x0, y0, x1 = x0, y1 = y0] = cells ?? [];
    this.#calls._kt_place_instrument(this.#handle, screen ? 1 : 0, cells ? 1 : 0, x0, y0, x1, y1);
  }

  /// The probe: {x, y, ticks, heights}, its last `most` heights (an
  /// Int8Array, oldest first) of the `ticks` it recorded; null without one.
  probe(most) {
    const at = this.#calls._kt_instrument(this.#handle, 0);
    if (at === 0) return null;
    const [heights, x, y, ticks] = this.#doubles(at, 4);
    const shown = Math.min(ticks, most);
    return {x, y, ticks, heights: new Int8Array(this.#core.bytes(heights + ticks - shown, shown).buffer)};
  }

  /// The screen: {from: [x, y], to: [x, y], ticks, sums}, each cell's sum of
  /// squared heights over `ticks` ticks (a Float64Array); null without one.
  screen() {
    const at = this.#calls._kt_instrument(this.#handle, 1);
    if (at === 0) return null;
    const [sums, x0, y0, x1, y1, cells, ticks] = this.#doubles(at, 7);
    return {from: [x0, y0], to: [x1, y1], ticks,
            sums: Float64Array.from(new BigUint64Array(this.#core.bytes(sums, 8 * cells).buffer), Number)};
  }

  /// The probe's or the screen's record as the runner's CSV ('' without one).
  instrumentCsv(screen) {
    return this.#lastText(this.#calls._kt_instrument_csv(this.#handle, screen ? 1 : 0));
  }

  // A copy of `count` doubles at `address`.
  #doubles(address, count) {
    return new Float64Array(this.#core.heap.buffer.slice(address, address + 8 * count));
  }

  // --- Undo, clearing, pictures -----------------------------------------------------

  /// {canUndo, canRedo, hasWalls, hasOwnPicture, usedOwnPicture}
  state() {
    const calls = this.#calls;
    const handle = this.#handle;
    return {
      canUndo: calls._kt_can_undo(handle) !== 0,
      canRedo: calls._kt_can_redo(handle) !== 0,
      hasWalls: calls._kt_has_walls(handle) !== 0,
      hasOwnPicture: calls._kt_has_own_picture(handle) !== 0,
      usedOwnPicture: calls._kt_used_own_picture(handle) !== 0,
    };
  }

  undo() {
    this.#calls._kt_undo(this.#handle);
  }

  redo() {
    this.#calls._kt_redo(this.#handle);
  }

  clearWalls() {
    this.#calls._kt_clear_walls(this.#handle);
  }

  /// Puts a picture the worker decoded under the water, kept under `name`
  /// for play()'s `picture NAME` lines.
  putPicture(name, picture) {
    const nameBytes = new TextEncoder().encode(name);
    this.#core.give([nameBytes, picture], (size) => this.#calls._kt_input(size));
    if (this.#calls._kt_picture_put(this.#handle, nameBytes.length) === 0) {
      throw new RangeError('That is not a decoded picture');
    }
  }

  /// The built-in texture again in place of a picture of one's own.
  removePicture() {
    this.#calls._kt_remove_picture(this.#handle);
  }

  /// The shown picture as RGBA bytes for ImageData, in the module's memory,
  /// each cell a block of `scale` x `scale` pixels (1 to the core's
  /// largestShownScale): the same array until that memory moves or the
  /// scale changes. Null where the module has no memory for that scale.
  rgba(scale = 1) {
    const address = this.#calls._kt_rgba(this.#handle, scale);
    if (address === 0) return null;
    if (this.#rgba?.buffer !== this.#core.heap.buffer || this.#rgba.byteOffset !== address ||
        this.#rgbaScale !== scale) {
      this.#rgba = new Uint8ClampedArray(this.#core.heap.buffer, address, scale * scale * pictureBytes(4));
      this.#rgbaScale = scale;
    }
    return this.#rgba;
  }

  // --- The session ------------------------------------------------------------------

  /// The session so far as scenario text.
  scenario() {
    return this.#core.text(this.#calls._kt_session_scenario(this.#handle),
      this.#calls._kt_session_scenario_length(this.#handle));
  }

  /// What saving the session writes: a scenario that opens at once in its
  /// state, however long the session ran.
  savedScenario() {
    return this.#lastText(this.#calls._kt_saved_scenario(this.#handle));
  }

  /// Marks the start of a recorded stretch; returns its first tick.
  startRecording() {
    return this.#calls._kt_recording_start(this.#handle);
  }

  /// The stretch since startRecording() as a scenario: the state at its
  /// start, then what was done since.
  recordingScenario() {
    return this.#lastText(this.#calls._kt_recording_scenario(this.#handle));
  }

  #lastText(address) {
    return this.#core.text(address, this.#calls._kt_text_length(this.#handle));
  }

  /// The ticks the session has run.
  sessionTicks() {
    return this.#calls._kt_session_ticks(this.#handle);
  }

  /// The session's state now: {frame, fields}, as keptState() gives it.
  keepState() {
    this.#calls._kt_keep_state(this.#handle);
    return this.keptState();
  }

  /// The state the core kept last (a play's end, or keepState()): the shown
  /// picture as RGB bytes and CurField then OldField.
  keptState() {
    return {
      frame: this.#core.bytes(this.#calls._kt_kept_frame(this.#handle), pictureBytes(3)),
      fields: this.#core.bytes(this.#calls._kt_kept_fields(this.#handle), 2 * table.fieldCells),
    };
  }

  // --- Plays in pieces ----------------------------------------------------------------
  // begin(size) makes room for the scenario's `size` bytes (null without
  // memory), resume(budget) reads and plays on: 0 while there is more to
  // do, 1 when done, 2 when it failed (runError() says why).

  /// A play, whose session becomes the pond's at its end (keptState() then
  /// holds it). `withoutPictures`: it comes without its pictures (a
  /// link's), and those not loaded here play as the built-in texture.
  playBegin(size, withoutPictures = false) {
    const target = runBytes(this.#core, this.#calls._kt_play_begin(this.#handle, size), size);
    if (target && withoutPictures) this.#calls._kt_play_without_pictures(this.#handle);
    return target;
  }

  playResume(budget) {
    return this.#calls._kt_play_resume(this.#handle, budget);
  }

  playCancel() {
    this.#calls._kt_play_cancel(this.#handle);
  }

  /// The names of the pictures the last play showed as the texture.
  missingPictures() {
    return this.#core.string(this.#calls._kt_missing_pictures(this.#handle)).split('\n')
      .filter((name) => name !== '');
  }

  /// The play's ticks once its scenario has been read (else -1), and
  /// those played so far.
  playTicks() {
    return {total: this.#calls._kt_play_ticks(this.#handle), done: this.#calls._kt_play_ticks_done(this.#handle)};
  }

  /// Why the core gave up the last play, as an Error in German with its
  /// `line` and `runnerMessage`.
  runError() {
    return runError(this.#core.string(this.#calls._kt_run_error(this.#handle)),
      this.#core.string(this.#calls._kt_run_error_runner(this.#handle)),
      this.#calls._kt_run_error_line(this.#handle));
  }
}

/// What only the worker's module offers: pictures decoded, GIFs made. One
/// job at a time, on an instance of the tools module of its own.
export class Tools {
  #core;
  #calls;

  constructor(core) {
    this.#core = core;
    this.#calls = core.calls;
  }

  // Gives the core `name` and then `bytes` (kt_named_input), and calls `use`;
  // returns what the core says is wrong, or null.
  #withNamed(name, bytes, use) {
    const nameBytes = new TextEncoder().encode(name);
    this.#core.give([nameBytes, bytes], () => this.#calls._kt_named_input(nameBytes.length, bytes.length));
    const refusal = use();
    return refusal === 0 ? null : this.#core.string(refusal);
  }

  /// Judges a picture file of `size` bytes named `name` by `head`, its
  /// first bytes: null while it may be a picture, else why it cannot be
  /// ("Das Bild „NAME“ ist größer als 256 MiB", …).
  checkPictureHead(name, head, size) {
    return this.#withNamed(name, head, () => this.#calls._kt_picture_check_head(size));
  }

  /// Decodes picture file `bytes` named `name`: {picture} (the bytes a
  /// Pond's putPicture takes) or {refusal}, the core's words.
  decodePicture(name, bytes) {
    return this.#decoded(this.#withNamed(name, bytes, () => this.#calls._kt_picture_decode()));
  }

  /// The same for `width` x `height` pixels a browser decoded (RGBA, not
  /// premultiplied).
  pictureFromPixels(name, rgba, width, height) {
    return this.#decoded(this.#withNamed(name, rgba,
      () => this.#calls._kt_picture_from_pixels(width, height)));
  }

  #decoded(refusal) {
    if (refusal !== null) return {refusal};
    return {picture: this.#core.bytes(this.#calls._kt_decoded_picture(), pictureBytes(4))};
  }

  /// A GIF of `{every, fps, from}`, checked as the runner checks them, of a
  /// scenario of `size` bytes whose `picture` lines may name `pictures`
  /// ([name, bytes] pairs).
  gifBegin(size, {every, fps, from}, pictures = []) {
    const target = runBytes(this.#core,
      this.#calls._kt_gif_begin(size, every, fps, from, this.#core.code.plain ? 1 : 0), size);
    for (const [name, picture] of target ? pictures : []) {
      this.#withNamed(name, picture, () => {
        this.#calls._kt_gif_picture();
        return 0;
      });
    }
    return target;
  }

  gifResume(budget) {
    return this.#calls._kt_gif_resume(budget);
  }

  /// As a Pond's playTicks, for the GIF.
  gifTicks() {
    return {total: this.#calls._kt_gif_ticks(), done: this.#calls._kt_gif_ticks_done()};
  }

  /// The GIF's bytes made since the last call, copied; the core lets them go.
  takeGifPart() {
    const part = this.#core.bytes(this.#calls._kt_gif_bytes(), this.#calls._kt_gif_size());
    this.#calls._kt_gif_clear();
    return part;
  }

  /// The bytes of the GIF made and not yet taken.
  gifSize() {
    return this.#calls._kt_gif_size();
  }

  gifError() {
    return runError(this.#core.string(this.#calls._kt_gif_error()),
      this.#core.string(this.#calls._kt_gif_error_runner()), this.#calls._kt_gif_error_line());
  }
}
