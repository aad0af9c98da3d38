// The session: what was done since the page started, or since a scenario
// last opened, as the core keeps it: saved as a file, put into a link, a
// stretch of it recorded as a GIF. Opening a scenario (a file chosen or
// dropped, or a link) plays it on a fresh pond, which then runs on; one
// that cannot be opened changes nothing, and the page says why. Its buttons
// also stop, run and step the timer.
import {Refusal} from './refusal.js';
import {DamagedLink, holdsScenario, linkScenario, scenarioLink} from './scenario-link.js';

/// The session's buttons and openings for `page` ({pond, view, say()}),
/// with its `timer` and `runs`; build() makes the buttons once the pond is there.
export function createSession(page, {timer, runs}) {
  const buttons = {};
  const fileChooser = document.createElement('input');
  // A stretch being recorded: {from}, the first tick it holds; a stretch
  // recorded: {scenario, from, ticks}, the session at its end.
  let recording = null;
  let recorded = null;
  // The openings begun; the view is busy until the last has ended.
  let openings = 0;

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    // The download has taken the blob's bytes by the next task.
    runs.nextTask(() => URL.revokeObjectURL(link.href));
  }

  // The pause button names what it does next.
  function showPaused() {
    const {texts} = page.pond.table;
    buttons.pause.textContent = timer.paused ? texts.resumeLabel : texts.pauseLabel;
  }

  // Whether the GIF of the recorded stretch would hold a frame.
  function recordedHasFrame() {
    return recorded !== null && page.pond.recordingHasGifFrame(recorded.from, recorded.ticks);
  }

  function showRecording() {
    const {texts} = page.pond.table;
    buttons.record.textContent = recording ? texts.stopRecordingLabel : texts.startRecordingLabel;
    buttons.saveGif.hidden = !recordedHasFrame();
  }

  function toggleRecording() {
    const ticksRun = page.pond.sessionTicks();
    if (recording) {
      recorded = {scenario: page.pond.recordingScenario(), from: recording.from, ticks: ticksRun};
      recording = null;
    } else {
      recording = {from: page.pond.startRecording()};
    }
    showRecording();
  }

  // A scenario opened begins a new session: a stretch being recorded ends
  // with the old one.
  function replaced() {
    if (!recording) return;
    recording = null;
    showRecording();
  }

  async function saveGif() {
    const {table} = page.pond;
    const {scenario, from} = recorded;
    try {
      const gif = await runs.makeGif(scenario, {every: table.recordingEvery, fps: table.recordingFps, from});
      download(new Blob([gif], {type: 'image/gif'}), page.pond.table.texts.gifFileName);
    } catch (error) {
      if (error.name === 'AbortError') return;
      page.say(error.message);
      console.error(error);
    }
  }

  async function copyLink() {
    const {pond} = page;
    const link = await scenarioLink(pond.savedScenario(), location.href);
    if (link.length > pond.table.maxLinkLength) {
      page.say(pond.table.texts.linkTooLongText);
      return;
    }
    // The scenario names a picture of one's own, which the link cannot carry.
    const lacking = pond.usedOwnPicture() ? ` ${pond.table.texts.linkLacksPictureText}` : '';
    try {
      await navigator.clipboard.writeText(link);
      page.say(`${pond.table.texts.linkCopiedText}${lacking}`);
    } catch {
      // Where the page may not write to the clipboard, the address bar
      // holds the link to copy.
      history.replaceState(null, '', link);
      page.say(`${pond.table.texts.linkInAddressBarText}${lacking}`);
    }
  }

  // Plays what readScenario() resolves to (a scenario's bytes) as the page's
  // new session; says why when it cannot.
  async function openScenario(readScenario) {
    const opening = ++openings;
    page.view.setAttribute('aria-busy', 'true');
    try {
      await runs.play(await readScenario());
      page.say('');
    } catch (error) {
      if (error.name !== 'AbortError') {
        page.say(error instanceof Refusal ? error.message
          : `${page.pond.table.texts.cannotOpenScenarioText}${error.message}`);
      }
    } finally {
      if (opening === openings) page.view.removeAttribute('aria-busy');
    }
  }

  // A file: no more of it is read than the core needs to know it is too long.
  function openFile(file) {
    openScenario(async () =>
      new Uint8Array(await file.slice(0, page.pond.table.maxScenarioBytes + 1).arrayBuffer()));
  }

  function openLink() {
    if (!holdsScenario(location.hash)) return;
    const hash = location.hash;
    openScenario(async () => {
      try {
        return await linkScenario(hash, page.pond.table.maxScenarioBytes + 1);
      } catch (error) {
        if (!(error instanceof DamagedLink)) throw error;
        console.warn(`The link holds no scenario: ${error.message}`);
        throw new Refusal(page.pond.table.texts.linkDamagedText);
      }
    });
  }

  function build() {
    const {pond, view} = page;
    const {texts} = pond.table;
    const actions = [
      ['pause', texts.pauseLabel, () => timer.setPaused(!timer.paused)],
      ['step', texts.stepLabel, () => timer.step()],
      ['open', texts.openScenarioLabel, () => fileChooser.click()],
      ['saveScenario', texts.saveScenarioLabel, () => download(
        new Blob([pond.savedScenario()], {type: 'text/plain'}), texts.scenarioFileName)],
      ['savePicture', texts.savePictureLabel,
        () => view.toBlob((png) => download(png, texts.pictureFileName), 'image/png')],
      ['record', texts.startRecordingLabel, toggleRecording],
      ['saveGif', texts.saveGifLabel, saveGif],
      ['copyLink', texts.copyLinkLabel, copyLink],
    ];
    const group = document.getElementById('session');
    for (const [name, label, action] of actions) {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = name.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
      button.textContent = label;
      button.addEventListener('click', action);
      buttons[name] = button;
      group.append(button);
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

  // A link pasted into the address bar of the page opened.
  window.addEventListener('hashchange', () => {
    if (page.pond) openLink();
  });

  return {build, showPaused, replaced, openFile, openLink};
}
