// The recording's group: "Aufnahme beginnen" marks a recorded stretch's
// first tick, "Aufnahme beenden" its last, and "GIF speichern" makes the
// stretch's GIF in the element's worker, with its progress over the water
// and a button that stops it; "Bild speichern" saves the shown picture.
// While it records, and after, the line beside the buttons tells how long
// the stretch is, how many frames its GIF gets and about how large it will
// be, or why there is nothing to save.
import {button, headGroup} from './controls.js';
import {labelButton} from './icons.js';
import {download} from './session.js';

// What a GIF frame of rippling water takes, about: the runner's GIFs of
// rippling scenarios at the recording's choice took 32 to 40 kB a frame.
// The size shown is an estimate, and says so ("etwa").
const gifBytesPerFrame = 36000;
// How often the line follows a stretch being recorded.
const followMs = 250;

// `pattern` with {1}, {2}, … replaced by `values`.
export function format(pattern, ...values) {
  return values.reduce((text, value, index) => text.replaceAll(`{${index + 1}}`, String(value)), pattern);
}

const german = (value, digits = 0) => value.toLocaleString('de-DE', {maximumFractionDigits: digits});

/// The recording of `app` ({pond, table, say}), with `busy`.
export function createRecording(app, {busy}) {
  const {pond, table} = app;
  const {texts} = table;
  const info = document.getElementById('recording-info');
  // A stretch being recorded: {from}, the first tick it holds; a stretch
  // recorded: {scenario, from, ticks}, the stretch as a scenario from the
  // state at its start, and its last tick.
  let recording = null;
  let recorded = null;
  let follower = null;

  // The GIF's frames of a stretch from tick `from` to `ticks`.
  function frames(from, ticks) {
    const every = table.recordingEvery;
    return Math.max(0, Math.floor(ticks / every) - Math.floor((from - 1) / every));
  }

  // Tells how long the stretch from `from` to `ticks` is, or why its GIF
  // would have no frame, in the window's words.
  function describe(from, ticks, ended) {
    const {recordingEvery, recordingFps} = table;
    if (ended && !pond.recordingHasGifFrame(from, ticks)) {
      return ticks < from ? texts.recordedNothingStillText
        : format(texts.recordedNothingShortText, german(ticks - from + 1), german(recordingEvery));
    }
    const count = frames(from, ticks);
    return format(ended ? texts.recordedText : texts.recordingText, german(count / recordingFps, 1),
      german(count), german(count * gifBytesPerFrame / 1e6, 1));
  }

  const record = button('record', 'record', texts.startRecordingLabel, () => toggle());
  record.classList.add('primary');
  const saveGif = button('save-gif', 'gif', texts.saveGifDownloadLabel, () => makeGif());
  const savePicture = button('save-picture', 'camera', texts.savePictureDownloadLabel, async () => {
    download(await pond.toBlob(), texts.pictureFileName);
  });
  headGroup('recording', texts.recordingHeading);
  document.getElementById('recording-actions').append(record, saveGif, savePicture);

  function show() {
    const ticksRun = pond.sessionTicks;
    labelButton(record, recording ? 'stop' : 'record',
      recording ? texts.stopRecordingLabel : texts.startRecordingLabel);
    saveGif.hidden = !(recorded && pond.recordingHasGifFrame(recorded.from, recorded.ticks));
    if (recording) {
      info.textContent = describe(recording.from, ticksRun, false);
    } else if (recorded) {
      info.textContent = describe(recorded.from, recorded.ticks, true);
    } else {
      info.textContent = '';
    }
  }

  function follow(on) {
    clearInterval(follower);
    follower = on ? setInterval(show, followMs) : null;
  }

  function toggle() {
    const ticksRun = pond.sessionTicks;
    if (recording) {
      recorded = {scenario: pond.recordingScenario(), from: recording.from, ticks: ticksRun};
      recording = null;
    } else {
      recording = {from: pond.startRecording()};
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

  async function makeGif() {
    const controller = new AbortController();
    const work = busy.begin(texts.makingGifText, () => controller.abort(
      new DOMException('The GIF was not made to its end: it was cancelled', 'AbortError')));
    if (!work) return;
    const {scenario, from} = recorded;
    try {
      const gif = await pond.gif(scenario, {every: table.recordingEvery, fps: table.recordingFps, from,
        signal: controller.signal, progress: ({done, total}) => work.progress(done, total)});
      download(new Blob([gif], {type: 'image/gif'}), texts.gifFileName);
    } catch (error) {
      if (error.name === 'AbortError') return;
      app.say('recording-info', error.message);
      console.error(error);
    } finally {
      work.end();
    }
  }

  show();
  return {show, replaced, starters: () => [saveGif]};
}
