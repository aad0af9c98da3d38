// The page: an app on the <kiesel-teich> element (kiesel-teich.js), the
// first user of what the element offers anyone's page. It builds its
// controls from the core's table at once (controls.js), so that the page
// has all its words while the core's module still loads over the pond, and
// hands each control to the element as the window hands its widgets'
// signals to its session: the tools and settings, the session's bar and
// scenario (session.js), pictures (pictures.js), the recording
// (recording.js), the session kept across a reload (keep.js).
// window.kieselteich is the page's script interface (script-api.js).
//
// What the modules share is `app`: the element, the table and say(),
// which shows a message beside what caused it.
import {table} from './core-table.js';
import {defineKieselTeich} from './kiesel-teich.js';
import {createBusy} from './busy.js';
import {createControls, firstTools} from './controls.js';
import {keepSessions} from './keep.js';
import {createPictures} from './pictures.js';
import {createRecording} from './recording.js';
import {scriptInterface} from './script-api.js';
import {createSession} from './session.js';

defineKieselTeich();
const pond = document.getElementById('pond');
const failure = document.getElementById('failure');

const app = {
  pond,
  table,
  /// Says `text` in the message line `id`, beside what it is about.
  say(id, text) {
    document.getElementById(id).textContent = text;
  },
};

document.title = table.texts.programTitle;
// Upright, the stage stays on top while the page scrolls under it: what the
// keys focus is scrolled into view below it, not behind it.
{
  const stage = document.getElementById('stage');
  new ResizeObserver(() => document.documentElement.style.setProperty('--stage-height', `${stage.offsetHeight}px`))
    .observe(stage);
}
document.getElementById('help-heading').textContent = table.texts.helpHeading;
// The help's words come when it is first opened.
document.getElementById('help').addEventListener('toggle', async () => {
  const {help: texts} = await import('./help-table.js');
  const help = document.getElementById('help-text');
  if (help.childElementCount > 0) return;
  for (const text of [texts.helpDropsText, texts.helpWallsText, texts.helpKeysText, texts.helpScenarioText]) {
    const paragraph = document.createElement('p');
    paragraph.textContent = text;
    help.append(paragraph);
  }
  const example = document.createElement('pre');
  example.textContent = texts.helpScenarioExample;
  help.append(example);
});

const controls = createControls(app);
// The ripple tank's group: its controls and overlays are loaded when it
// is first opened, and the page is as it was until then.
{
  const group = document.getElementById('tank-group');
  document.getElementById('tank-heading').textContent = table.texts.tankHeading;
  let tank = null;
  group.addEventListener('toggle', async () => {
    if (!tank && group.open) {
      try {
        await pond.ready;
      } catch {
        return; // The page says that the water could not be loaded.
      }
      const {createTank} = await import('./tank.js');
      tank ??= createTank(app, {controls, controlsBox: document.getElementById('tank-controls')});
    }
    tank?.setOpen(group.open);
  });
  // A tool of the tank's, from a link, a restored session or a scenario,
  // opens the group that shows it: hidden, it would place sources unseen.
  pond.addEventListener('change', () => {
    if (!group.open && !firstTools.includes(pond.tool)) group.open = true;
  });
}
let session = null;
let pictures = null;
let recording = null;
const busy = createBusy(app, document.getElementById('busy'),
  () => [...session.starters(), ...pictures.starters(), ...recording.starters()]);
session = createSession(app, {busy, played: () => recording.replaced()});
pictures = createPictures(app, {busy, openScenarioFile: (file) => session.openFile(file)});
recording = createRecording(app, {busy});
session.showPaused();
controls.enable(false);

const ready = pond.ready.then(() => {
  controls.enable(true);
  controls.show();
  pictures.show();
  keepSessions(app, document.getElementById('restore'), {openScenario: session.openScenario});
  session.openLink();
});
ready.catch(() => {
  failure.textContent = pond.kernels === '' && typeof WebAssembly !== 'object'
    ? table.texts.noWebAssemblyText : table.texts.loadFailedText;
  failure.hidden = false;
});
pond.addEventListener('error', (event) => console.error(event.detail.cause ?? event.detail.message));

window.kieselteich = scriptInterface(pond, {ready, table});

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('./service-worker.js').catch((error) => {
    console.warn(`Kieselteich works online only here: ${error.message}`);
  });
}
