// The session: what was done since the page started, or since a scenario
// last opened, as the element's core keeps it. The bar under the pond
// stops, runs and steps the timer, calms the water, undoes and shows the
// pond full screen; the scenario's group opens an example or a file, saves
// the session and shares a link to it. Opening a scenario (an example, a
// file chosen or dropped, a link) plays it on a fresh pond, which then runs
// on; one that cannot be opened changes nothing, and the page says why.
//
// An opening shows over the water (busy.js) with its progress and a button
// that stops it; one at a time. A scenario that runs more than a minute of
// the timer's ticks asks before it plays: a link is anyone's, and may hold
// hours. A link's scenario opens without the pictures of one's own it
// names, which play as the built-in background, and the page says so.
import {button, fileChooser, headGroup} from './controls.js';
import {labelButton} from './icons.js';
import {format} from './recording.js';
import {DamagedLink, holdsScenario, linkScenario, scenarioLink} from './scenario-link.js';

// A scenario that runs longer than this at the timer's pace asks first.
const askAboveMs = 60_000;

/// Words to show the reader as they are.
export class Refusal extends Error {}

// About how long `ms` is, in the catalogue's words.
function duration(ms, texts) {
  const minutes = ms / 60_000;
  const whole = (value) => Math.round(value).toLocaleString('de-DE');
  if (minutes < 120) return format(texts.aboutMinutesText, whole(minutes));
  if (minutes < 48 * 60) return format(texts.aboutHoursText, whole(minutes / 60));
  return format(texts.aboutDaysText, whole(minutes / (24 * 60)));
}

/// Saves `blob` as the file `name`.
export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  // The download has taken the blob's bytes by the next task.
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

/// The session's controls for `app` ({pond, table, say}), with `busy`;
/// `played()` hears that a scenario became the session.
export function createSession(app, {busy, played}) {
  const {pond, table} = app;
  const {texts} = table;
  const stage = document.getElementById('stage');
  const chooser = fileChooser('open-file', '.txt,.kieselteich,text/plain', (file) => openFile(file));
  const say = (text) => app.say('scenario-message', text);

  // --- The bar under the pond ----------------------------------------------------
  const bar = document.getElementById('pond-bar');
  bar.setAttribute('aria-label', texts.timerHeading);
  stage.setAttribute('aria-label', texts.pondLabel);
  const pause = button('pause', 'pause', texts.pauseLabel, () => {
    pond.paused = !pond.paused;
  });
  pause.classList.add('primary');
  const step = button('step', 'step', texts.stepLabel, () => pond.step());
  const reset = button('reset', 'reset', texts.resetLabel, () => pond.reset());
  const undo = document.getElementById('undo');
  const redo = document.getElementById('redo');
  const fullScreen = button('full-screen', 'fullScreen', texts.fullScreenLabel, () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      stage.requestFullscreen({navigationUI: 'hide'}).catch((error) => console.warn(error.message));
    }
  });
  fullScreen.hidden = !document.fullscreenEnabled;
  bar.append(pause, step, reset, undo, redo, fullScreen);
  document.addEventListener('fullscreenchange', () => {
    const full = document.fullscreenElement === stage;
    labelButton(fullScreen, full ? 'leaveFullScreen' : 'fullScreen',
      full ? texts.leaveFullScreenLabel : texts.fullScreenLabel);
  });

  // The pause button names what it does next.
  function showPaused() {
    labelButton(pause, pond.paused ? 'play' : 'pause', pond.paused ? texts.resumeLabel : texts.pauseLabel);
  }
  pond.addEventListener('change', showPaused);

  // --- Opening and saving ----------------------------------------------------------

  // Asks whether to play a scenario of `ticks` ticks, when they run longer
  // than askAboveMs; else there is nothing to ask.
  function confirmer(work) {
    return (ticks) => (ticks * table.tickIntervalMs <= askAboveMs ? undefined
      : work.ask(format(texts.longScenarioQuestionText, ticks.toLocaleString('de-DE'),
        duration(ticks * table.tickIntervalMs, texts))));
  }

  // Plays what readScenario() resolves to (a scenario's bytes) as the new
  // session, showing how far it is; says why when it cannot, or `done`
  // when it could. `withoutPictures`: a link's, whose pictures play as the
  // texture.
  async function openScenario(readScenario, {withoutPictures = false, done = ''} = {}) {
    const controller = new AbortController();
    const work = busy.begin(texts.openingScenarioText, () => controller.abort(
      new DOMException('The scenario was not opened: it was cancelled', 'AbortError')));
    if (!work) return false;
    try {
      const {missingPictures} = await pond.play(await readScenario(), {
        signal: controller.signal, withoutPictures, confirm: confirmer(work),
        progress: ({done: ticks, total}) => work.progress(ticks, total)});
      played();
      const lacking = missingPictures.length === 0 ? ''
        : format(texts.linkOpenedWithoutPictureText, missingPictures.join('“, „'));
      say([done, lacking].filter((text) => text !== '').join(' '));
      return true;
    } catch (error) {
      if (error.name !== 'AbortError') {
        say(error instanceof Refusal ? error.message : `${texts.cannotOpenScenarioText}${error.message}`);
      }
      return false;
    } finally {
      work.end();
    }
  }

  // A file: no more of it is read than the core needs to know it is too long.
  function openFile(file) {
    return openScenario(async () =>
      new Uint8Array(await file.slice(0, table.maxScenarioBytes + 1).arrayBuffer()));
  }

  function openLink() {
    const hash = location.hash;
    if (!holdsScenario(hash)) return;
    openScenario(async () => {
      try {
        return await linkScenario(hash, table.maxScenarioBytes + 1);
      } catch (error) {
        if (!(error instanceof DamagedLink)) throw error;
        console.warn(`The link holds no scenario: ${error.message}`);
        throw new Refusal(texts.linkDamagedText);
      }
    }, {withoutPictures: true});
  }

  // The examples shipped with the program (examples/), fetched when chosen.
  const examples = document.createElement('select');
  examples.id = 'examples';
  examples.autocomplete = 'off';
  examples.setAttribute('aria-label', texts.examplesLabel);
  for (const {file, title} of table.examples) {
    const choice = document.createElement('option');
    choice.value = file;
    choice.textContent = title;
    examples.append(choice);
  }
  const openExample = button('open-example', 'examples', texts.examplesLabel, () => {
    const file = examples.value;
    openScenario(async () => {
      const response = await fetch(`examples/${encodeURIComponent(file)}`);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return new Uint8Array(await response.arrayBuffer());
    });
  });
  const example = document.createElement('div');
  example.className = 'example';
  example.append(examples, openExample);

  const open = button('open', 'open', texts.openScenarioLabel, () => chooser.click());
  const save = button('save-scenario', 'save', texts.saveScenarioDownloadLabel, () => download(
    new Blob([pond.savedScenario()], {type: 'text/plain'}), texts.scenarioFileName));
  const canShare = typeof navigator.share === 'function';
  const share = button('copy-link', canShare ? 'share' : 'link',
    canShare ? texts.shareLabel : texts.copyLinkLabel, () => shareLink());
  share.classList.add('primary');

  async function shareLink() {
    const link = await scenarioLink(pond.savedScenario(), location.href);
    if (link.length > table.maxLinkLength) {
      say(texts.linkTooLongText);
      return;
    }
    // The scenario names a picture of one's own, which the link cannot carry.
    const lacking = pond.usedOwnPicture ? ` ${texts.linkLacksPictureText}` : '';
    if (canShare) {
      try {
        await navigator.share({title: texts.programTitle, url: link});
        say(`${texts.sharedText}${lacking}`);
        return;
      } catch (error) {
        if (error.name === 'AbortError') return;
      }
    }
    try {
      await navigator.clipboard.writeText(link);
      say(`${texts.linkCopiedText}${lacking}`);
    } catch {
      // Where the page may not write to the clipboard, the address bar
      // holds the link to copy.
      history.replaceState(null, '', link);
      say(`${texts.linkInAddressBarText}${lacking}`);
    }
  }

  headGroup('scenario', texts.scenarioHeading);
  document.getElementById('scenario-actions').append(share, example, open, chooser, save);

  // A link pasted into the address bar of the page opened.
  window.addEventListener('hashchange', () => {
    if (pond.kernels) openLink();
  });

  return {openFile, openLink, openScenario, showPaused,
    /// The buttons that start work over the water.
    starters: () => [openExample, open]};
}
