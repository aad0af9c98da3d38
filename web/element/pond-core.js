// The core as the page sees it: the one module that calls emscripten's
// (core-loader.js fetches and starts it). It offers the core's C functions
// (web/page_api.cpp, whose EMSCRIPTEN_KEEPALIVE functions are the whole
// list) as the methods of a Pond: numbers and strings in and out, every byte
// the page keeps copied out of the module's memory here, since that memory
// moves when it grows. The page's worker (core-worker.js) runs a Pond of
// its own on another instance of the same module.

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
    this.core.HEAPU8.set(bytes, this.address + at);
  }

  /// Puts the UTF-8 of `text` at `at`, as far as it fits; returns the bytes written.
  encode(encoder, text, at) {
    return encoder.encodeInto(text, this.core.HEAPU8.subarray(this.address + at, this.address + this.size))
      .written;
  }
}

/// The page's session in the core (kt::TSession), with what the page asks
/// of it besides: the table, runs of scenarios in pieces, pictures.
export class Pond {
  #core;
  #rgba = null;

  /// `core` is an instance of the module of `code` ({name, wasm, plain}:
  /// its name, its code, and whether the plain kernels were asked for).
  constructor(core, code) {
    this.#core = core;
    /// What another instance of the same module starts from.
    this.code = code;
    /// The core's table (kt_table): controls, obstacles, timing, sizes, texts.
    this.table = JSON.parse(this.#string(core._kt_table()));
    /// The kernels the session runs on ("simd128" or "plain").
    this.kernels = this.#string(core._kt_start(code.plain ? 1 : 0));
  }

  // The NUL-terminated UTF-8 at `address`.
  #string(address) {
    const heap = this.#core.HEAPU8;
    let end = address;
    while (heap[end] !== 0) ++end;
    return new TextDecoder().decode(heap.subarray(address, end));
  }

  // A copy of `count` bytes at `address`.
  #bytes(address, count) {
    return this.#core.HEAPU8.slice(address, address + count);
  }

  #pictureBytes(channels) {
    return channels * this.table.pictureSize * this.table.pictureSize;
  }

  /// The bytes of memory the core holds.
  get memoryBytes() {
    return this.#core.HEAPU8.length;
  }

  // --- Input on the view, in view positions (0 to the picture's size times
  // the view's scale) ------------------------------------------------------------
  // What the pointer and the keys do reaches the pond through these alone.

  /// A pointer (the browser's pointerId) goes down at view position (x, y)
  /// with `button` (the event's: 2 is the right one) and Shift or not; what
  /// that does, a drop, a wall or an erased wall, the core decides.
  pointerDown(pointer, x, y, button, shift) {
    this.#core._kt_pointer_down(pointer, x, y, button, shift ? 1 : 0);
  }

  pointerMove(pointer, x, y) {
    this.#core._kt_pointer_move(pointer, x, y);
  }

  pointerUp(pointer) {
    this.#core._kt_pointer_up(pointer);
  }

  /// A key on the view (viewKeys' numbers); true when the view takes it.
  keyDown(key, shift) {
    return this.#core._kt_key_down(key, shift ? 1 : 0) !== 0;
  }

  keyUp(key) {
    return this.#core._kt_key_up(key) !== 0;
  }

  /// The view lost the keyboard: the keys held are let go.
  loseKeys() {
    this.#core._kt_lose_keys();
  }

  /// The keyboard's cursor cell, [column, row].
  cursor() {
    return [this.#core._kt_cursor(0), this.#core._kt_cursor(1)];
  }

  // --- The controls and the timer ----------------------------------------------

  changeSettings(strength, damping) {
    this.#core._kt_change_settings(strength, damping);
  }

  setPlainBackground(plain) {
    this.#core._kt_set_plain_background(plain ? 1 : 0);
  }

  setObstacle(mode) {
    this.#core._kt_set_obstacle(mode);
  }

  resetWater() {
    this.#core._kt_reset_water();
  }

  drop(x, y, amplitude) {
    this.#core._kt_drop(x, y, amplitude);
  }

  /// `count` timer ticks at once.
  tick(count) {
    this.#core._kt_ticks(count);
  }

  /// Whether a tick would change nothing.
  still() {
    return this.#core._kt_still() !== 0;
  }

  /// What the controls show: {strength, damping, plainBackground, obstacle}.
  settings() {
    return {
      strength: this.#core._kt_strength(),
      damping: this.#core._kt_damping(),
      plainBackground: this.#core._kt_plain_background() !== 0,
      obstacle: this.#core._kt_obstacle(),
      drawWalls: this.#core._kt_tool() === 1,
    };
  }

  /// "Wände zeichnen" ticked or clear: what a press on the view does.
  setDrawWalls(drawWalls) {
    this.#core._kt_set_tool(drawWalls ? 1 : 0);
  }

  /// The shown picture as RGBA bytes for ImageData, in the module's memory:
  /// the same array until that memory moves.
  rgba() {
    const address = this.#core._kt_rgba();
    if (this.#rgba?.buffer !== this.#core.HEAPU8.buffer) {
      this.#rgba = new Uint8ClampedArray(this.#core.HEAPU8.buffer, address, this.#pictureBytes(4));
    }
    return this.#rgba;
  }

  // --- The session ------------------------------------------------------------------

  /// The session so far as scenario text.
  scenario() {
    return this.#text(this.#core._kt_session_scenario(), this.#core._kt_session_scenario_length());
  }

  /// What saving the session writes: a scenario that opens at once in its
  /// state, however long the session ran.
  savedScenario() {
    return this.#text(this.#core._kt_saved_scenario(), this.#core._kt_saved_scenario_length());
  }

  /// Marks the start of a recorded stretch; returns its first tick.
  startRecording() {
    this.#core._kt_recording_start();
    return this.#core._kt_recording_first_tick();
  }

  /// The stretch since startRecording() as a scenario: the state at its
  /// start, then what was done since.
  recordingScenario() {
    return this.#text(this.#core._kt_recording_scenario(),
      this.#core._kt_recording_scenario_length());
  }

  #text(address, length) {
    return new TextDecoder().decode(this.#core.HEAPU8.subarray(address, address + length));
  }

  /// The ticks the session has run.
  sessionTicks() {
    return this.#core._kt_session_ticks();
  }

  /// Whether the session put a picture of one's own under the water.
  usedOwnPicture() {
    return this.#core._kt_used_own_picture() !== 0;
  }

  /// The session's state now: {frame, fields}, as keptState() gives it.
  state() {
    this.#core._kt_keep_state();
    return this.keptState();
  }

  /// The state the core kept last (a play's end, or state()): the shown
  /// picture as RGB bytes and CurField then OldField.
  keptState() {
    return {
      frame: this.#bytes(this.#core._kt_kept_frame(), this.#pictureBytes(3)),
      fields: this.#bytes(this.#core._kt_kept_fields(), 2 * this.table.fieldCells),
    };
  }

  // Gives the core `name` and then `bytes` (kt_picture_begin), and calls `use`.
  #withPictureFile(name, bytes, use) {
    const nameBytes = new TextEncoder().encode(name);
    const address = this.#core._kt_picture_begin(nameBytes.length, bytes.length);
    if (address === 0) throw new RangeError(`There is no memory for a file of ${bytes.length} bytes`);
    this.#core.HEAPU8.set(nameBytes, address);
    this.#core.HEAPU8.set(bytes, address + nameBytes.length);
    const refusal = use();
    return refusal === 0 ? null : this.#string(refusal);
  }

  /// Judges a picture file of `size` bytes named `name` by `head`, its
  /// first bytes: null while it may be a picture, else why it cannot be
  /// ("Das Bild „NAME“ ist größer als 256 MiB", …).
  checkPictureHead(name, head, size) {
    return this.#withPictureFile(name, head, () => this.#core._kt_picture_check_head(size));
  }

  /// Decodes picture file `bytes` named `name`, changing nothing else:
  /// {picture} (decodedPicture's bytes) or {refusal}, the core's words.
  decodePicture(name, bytes) {
    const refusal = this.#withPictureFile(name, bytes, () => this.#core._kt_picture_decode());
    if (refusal !== null) return {refusal};
    return {picture: this.#bytes(this.#core._kt_decoded_picture(), this.#pictureBytes(4))};
  }

  /// Puts a picture decodePicture made (in any instance) under the water,
  /// kept under `name` for play()'s `picture NAME` lines.
  putPicture(name, picture) {
    this.#withPictureFile(name, picture, () => {
      if (this.#core._kt_picture_put() === 0) throw new RangeError('That is not a decoded picture');
      return 0;
    });
  }

  // --- Runs of scenarios in pieces ----------------------------------------------------
  // begin(size) makes room for the scenario's `size` bytes (null without
  // memory), resume(budget) reads and plays on: 0 while there is more to
  // do, 1 when done, 2 when it failed (runError() says why).

  /// A play, whose session becomes the page's at its end (keptState() then holds it).
  playBegin(size) {
    return this.#run(this.#core._kt_play_begin(size), size);
  }

  playResume(budget) {
    return this.#core._kt_play_resume(budget);
  }

  playCancel() {
    this.#core._kt_play_cancel();
  }

  /// The play begun comes without its pictures (a link's): those not
  /// loaded here play as the built-in texture.
  playWithoutPictures() {
    this.#core._kt_play_without_pictures();
  }

  /// The names of the pictures the last play showed as the texture.
  missingPictures() {
    return this.#string(this.#core._kt_missing_pictures()).split('\n').filter((name) => name !== '');
  }

  /// The play's ticks once its scenario has been read (else -1), and
  /// those played so far.
  playTicks() {
    return {total: this.#core._kt_play_ticks(), done: this.#core._kt_play_ticks_done()};
  }

  /// A GIF of `{every, fps, from}`, checked as the runner checks them.
  gifBegin(size, {every, fps, from}) {
    return this.#run(this.#core._kt_gif_begin(size, every, fps, from), size);
  }

  gifResume(budget) {
    return this.#core._kt_gif_resume(budget);
  }

  gifCancel() {
    this.#core._kt_gif_cancel();
  }

  /// As playTicks, for the GIF.
  gifTicks() {
    return {total: this.#core._kt_gif_ticks(), done: this.#core._kt_gif_ticks_done()};
  }

  /// The GIF's bytes made since the last call, copied; the core lets them go.
  takeGifPart() {
    const part = this.#bytes(this.#core._kt_gif_bytes(), this.#core._kt_gif_size());
    this.#core._kt_gif_clear();
    return part;
  }

  /// The bytes of the GIF made and not yet taken.
  gifSize() {
    return this.#core._kt_gif_size();
  }

  /// Why the core gave up the last run, in German ("Zeile 3: …" for a bad
  /// line); its `line`, and its `runnerMessage`, the same in the runner's
  /// words as kieselteich-cli prints them after the file's name ("3: …").
  runError() {
    const line = this.#core._kt_run_error_line();
    const runner = this.#string(this.#core._kt_run_error_runner());
    const error = new Error(this.#string(this.#core._kt_run_error()));
    error.line = line;
    error.runnerMessage = line > 0 ? `${line}: ${runner}` : runner;
    return error;
  }

  /// Whether a file beginning with `head` (its first
  /// table.pictureSignatureBytes bytes, or all of a shorter one) is a picture.
  isPicture(head) {
    this.#core.HEAPU8.set(head, this.#core._kt_file_head());
    return this.#core._kt_is_picture(head.length) !== 0;
  }

  /// Whether the GIF of a recorded stretch from tick `from` to `ticks` would
  /// hold a frame.
  recordingHasGifFrame(from, ticks) {
    return this.#core._kt_recording_has_gif_frame(from, ticks) !== 0;
  }

  #run(address, size) {
    return address === 0 ? null : new CoreBytes(this.#core, address, size);
  }
}
