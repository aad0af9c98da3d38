// The session: what was done since the page started, or since a scenario
// last opened, as the core keeps it: saved as a file, put into a link, a
// stretch of it recorded as a GIF. Opening a scenario (a file chosen or
// dropped, or a link) plays it on a fresh pond, which then runs on; one
// that cannot be opened changes nothing, and the page says why. Its buttons
// also stop, run and step the timer.
//
// An opening shows over the water (busy.js) with its progress and a button
// that stops it; one at a time. A scenario that runs more than a minute of
// the timer's ticks asks before it plays: a link is anyone's, and may hold
// hours. A link's scenario opens without the pictures of one's own it
// names, which play as the built-in background, and the page says so.
import {createRecording, format} from './recording.js';
import {Refusal} from './refusal.js';
import {DamagedLink, holdsScenario, linkScenario, scenarioLink} from './scenario-link.js';

// A scenario that runs longer than this at the timer's pace asks first.
const askAboveMs = 60_000;

// About how long `ms` is, in the catalogue's words.
function duration(ms, texts) {
  const minutes = ms / 60_000;
  const whole = (value) => Math.round(value).toLocaleString('de-DE');
  if (minutes < 120) return format(texts.aboutMinutesText, whole(minutes));
  if (minutes < 48 * 60) return format(texts.aboutHoursText, whole(minutes / 60));
  return format(texts.aboutDaysText, whole(minutes / (24 * 60)));
}

/// The session's buttons and openings for `page` ({pond, view, say()}),
/// with its `timer`, `runs` and `busy`; build() makes the buttons once the
/// pond is there.
export function createSession(page, {timer, runs, busy}) {
  const buttons = {};
  const fileChooser = document.createElement('input');
  const info = document.createElement('p');
  let recording = null;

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

  // Asks whether to play a scenario of `ticks` ticks, when they run longer
  // than askAboveMs; else there is nothing to ask.
  function confirmer(work) {
    const {texts, tickIntervalMs} = page.pond.table;
    return (ticks) => (ticks * tickIntervalMs <= askAboveMs ? undefined
      : work.ask(format(texts.longScenarioQuestionText, ticks.toLocaleString('de-DE'),
        duration(ticks * tickIntervalMs, texts))));
  }

  // Plays what readScenario() resolves to (a scenario's bytes) as the page's
  // new session, showing how far it is; says why when it cannot.
  // `withoutPictures`: a link's, whose pictures play as the texture.
  async function openScenario(readScenario, withoutPictures = false) {
    const {texts} = page.pond.table;
    const controller = new AbortController();
    const work = busy.begin(texts.openingScenarioText, () => controller.abort(
      new DOMException('The scenario was not opened: it was cancelled', 'AbortError')));
    if (!work) return;
    try {
      const {missingPictures} = await runs.play(await readScenario(), {
        signal: controller.signal, withoutPictures, confirm: confirmer(work),
        progress: ({done, total}) => work.progress(done, total)});
      page.say(missingPictures.length === 0 ? ''
        : format(texts.linkOpenedWithoutPictureText, missingPictures.join('“, „')));
    } catch (error) {
      if (error.name !== 'AbortError') {
        page.say(error instanceof Refusal ? error.message
          : `${texts.cannotOpenScenarioText}${error.message}`);
      }
    } finally {
      work.end();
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
    }, true);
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
      ['record', texts.startRecordingLabel, () => recording.toggle()],
      ['saveGif', texts.saveGifLabel, () => recording.saveGif()],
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
    info.id = 'recording-info';
    group.after(info);
    recording = createRecording(page, {buttons, info, runs, busy, download});
    recording.show();
  }

  // A link pasted into the address bar of the page opened.
  window.addEventListener('hashchange', () => {
    if (page.pond) openLink();
  });

  return {build, showPaused, replaced: () => recording?.replaced(), openFile, openLink};
}
