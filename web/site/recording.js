// A recorded stretch of the session and its GIF: "Aufnahme beginnen" marks
// its first tick, "Aufnahme beenden" its last, and "GIF speichern …" makes
// the stretch's GIF in the page's worker (runs.makeGif), with its progress
// over the water and a button that stops it. While it records, and after,
// the line beside the buttons tells how long the stretch is, how many
// frames its GIF gets and about how large it will be, or why there is
// nothing to save.

// What a GIF frame of rippling water takes, about: the runner's GIFs of
// rippling scenarios at the recording's choice took 32 to 40 kB a frame.
// The size shown is an estimate, and says so ("etwa").
const gifBytesPerFrame = 36000;
// How often the line follows a stretch being recorded.
const followMs = 250;

// `pattern` with {1}, {2}, … replaced by `values`.
export function format(pattern, ...values) {
  return values.reduce((text, value, index) => text.replace(`{${index + 1}}`, String(value)), pattern);
}

const german = (value, digits = 0) => value.toLocaleString('de-DE', {maximumFractionDigits: digits});

/// The recording of `page` ({pond, say()}), its buttons `buttons` ({record,
/// saveGif}) and line `info`, with `runs` and `busy`; `download(blob, name)`
/// saves a file.
export function createRecording(page, {buttons, info, runs, busy, download}) {
  // A stretch being recorded: {from}, the first tick it holds; a stretch
  // recorded: {scenario, from, ticks}, the stretch as a scenario from the
  // state at its start, and its last tick.
  let recording = null;
  let recorded = null;
  let follower = null;

  // The GIF's frames of a stretch from tick `from` to `ticks`.
  function frames(from, ticks) {
    const every = page.pond.table.recordingEvery;
    return Math.max(0, Math.floor(ticks / every) - Math.floor((from - 1) / every));
  }

  // Tells how long the stretch from `from` to `ticks` is, or why its GIF
  // would have no frame, in the window's words.
  function describe(from, ticks, ended) {
    const {texts, recordingEvery, recordingFps} = page.pond.table;
    if (ended && !page.pond.recordingHasGifFrame(from, ticks)) {
      return ticks < from ? texts.recordedNothingStillText
        : format(texts.recordedNothingShortText, german(ticks - from + 1), german(recordingEvery));
    }
    const count = frames(from, ticks);
    return format(ended ? texts.recordedText : texts.recordingText, german(count / recordingFps, 1),
      german(count), german(count * gifBytesPerFrame / 1e6, 1));
  }

  function show() {
    const {texts} = page.pond.table;
    const ticksRun = page.pond.sessionTicks();
    buttons.record.textContent = recording ? texts.stopRecordingLabel : texts.startRecordingLabel;
    buttons.saveGif.hidden = !(recorded && page.pond.recordingHasGifFrame(recorded.from, recorded.ticks));
    if (recording) {
      info.textContent = describe(recording.from, ticksRun, false);
    } else if (recorded) {
      info.textContent = describe(recorded.from, recorded.ticks, true);
    } else {
      info.textContent = '';
    }
    info.hidden = info.textContent === '';
  }

  function follow(on) {
    clearInterval(follower);
    follower = on ? setInterval(show, followMs) : null;
  }

  function toggle() {
    const ticksRun = page.pond.sessionTicks();
    if (recording) {
      recorded = {scenario: page.pond.recordingScenario(), from: recording.from, ticks: ticksRun};
      recording = null;
    } else {
      recording = {from: page.pond.startRecording()};
    }
    follow(recording !== null);
    show();
  }

  // A scenario opened begins a new session: a stretch being recorded ends
  // with the old one, unsaved.
  function replaced() {
    if (!recording) return;
    recording = null;
    follow(false);
    show();
  }

  async function saveGif() {
    const {table} = page.pond;
    const controller = new AbortController();
    const work = busy.begin(table.texts.makingGifText, () => controller.abort(
      new DOMException('The GIF was not made to its end: it was cancelled', 'AbortError')));
    if (!work) return;
    const {scenario, from} = recorded;
    try {
      const gif = await runs.makeGif(scenario, {every: table.recordingEvery, fps: table.recordingFps, from},
        {signal: controller.signal, progress: ({done, total}) => work.progress(done, total)});
      download(gif, table.texts.gifFileName);
    } catch (error) {
      if (error.name === 'AbortError') return;
      page.say(error.message);
      console.error(error);
    } finally {
      work.end();
    }
  }

  return {show, toggle, replaced, saveGif};
}
