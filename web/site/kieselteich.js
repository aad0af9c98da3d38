// The page: loads the core (pond-core.js), builds its controls from the
// core's table (controls.js), forwards the controls, the pointer
// (pointer.js) and the timer (timer.js) to the core's event surface as the
// window forwards its widgets' signals, and shows the pond's picture. The
// core keeps the session as a scenario, which the page saves, puts into
// links and records GIFs from (session.js), and plays in slices (runs.js);
// pictures of one's own go under the water (pictures.js).
// window.kieselteich is the page's script interface (script-api.js).
//
// What the modules share is `page`, made here: the Pond once it has loaded,
// the view, and showing the picture and a message.
//
// The main thread stays free: a scenario plays in slices of a few
// milliseconds between which the page takes input and paints, and the
// timer's ticks are never more than one frame's worth.
import {createBusy} from './busy.js';
import {createControls} from './controls.js';
import {haveWebAssembly, loadPond} from './core-loader.js';
import {createPictures} from './pictures.js';
import {attachPointer} from './pointer.js';
import {createRuns} from './runs.js';
import {scriptInterface} from './script-api.js';
import {createSession} from './session.js';
import {createTimer} from './timer.js';

const view = document.getElementById('view');
const message = document.getElementById('message');
const failure = document.getElementById('failure');

// Shows the pond's picture on `view`: ImageData over the core's memory,
// made anew only when that memory has moved.
function pictureShower(view) {
  const context = view.getContext('2d', {alpha: false});
  let pixels = null;
  let picture = null;
  return (pond) => {
    const rgba = pond.rgba();
    if (rgba !== pixels) {
      pixels = rgba;
      picture = new ImageData(pixels, pond.table.pictureSize, pond.table.pictureSize);
    }
    context.putImageData(picture, 0, 0);
  };
}

const showPicture = pictureShower(view);
const page = {
  /// The core (a Pond), from when it has loaded.
  pond: null,
  view,
  /// Shows the pond's picture on the view.
  show: () => showPicture(page.pond),
  /// Says `text` under the controls.
  say: (text) => {
    message.textContent = text;
  },
};

const timer = createTimer(page, {pausedChanged: () => session.showPaused()});
const wake = () => timer.wake();
const pointer = attachPointer(page, {wake, showControls: () => controls.show()});
const runs = createRuns(page, {
  played: () => {
    session.replaced();
    controls.show();
    page.show();
    // The scenario's own ticks took the place of the time it ran.
    timer.sleep();
    timer.wake();
  },
});

function resetWater() {
  runs.cancelPlay('reset() calmed the water');
  page.pond.resetWater();
  page.show();
  wake();
}

const controls = createControls(page, {wake, reset: resetWater});
// Work that takes a while, one piece at a time: these buttons start it.
const busy = createBusy(page, () => ['open', 'save-gif', 'load-picture']
  .map((id) => document.getElementById(id)).filter((button) => button !== null));
const session = createSession(page, {timer, runs, busy});
const pictures = createPictures(page, {wake, busy, openScenarioFile: (file) => session.openFile(file)});

// --- Loading -----------------------------------------------------------------------
// The module's code is fetched here, so that the page can show how much of
// it has come. What goes wrong is said in German; what exactly went wrong
// is for the console.

const loading = document.createElement('p');
const loadingLabel = document.createElement('label');
const loadingBar = document.createElement('progress');
loading.id = 'loading';
loading.setAttribute('role', 'status');
loadingLabel.append('Kieselteich wird geladen … ', loadingBar);
loading.append(loadingLabel);
failure.before(loading);
view.setAttribute('aria-busy', 'true');

// A reason to show the reader as it is.
class LoadFailure extends Error {}

async function start() {
  if (!haveWebAssembly) {
    throw new LoadFailure('Dieser Browser kann kein WebAssembly ausführen, ' +
                          'und ohne kann Kieselteich nicht laufen.');
  }
  page.pond = await loadPond({
    progress: (received, total) => {
      loadingBar.max = total;
      loadingBar.value = received;
    },
  });
  controls.build();
  pointer.attachKeys();
  pictures.build();
  session.build();
  controls.show();
  pointer.catchUp();
  loading.remove();
  view.removeAttribute('aria-busy');
  controls.enable(true);
  page.show();
  wake();
  session.openLink();
}

const ready = start();
ready.catch((error) => {
  page.pond = null;
  loading.remove();
  view.removeAttribute('aria-busy');
  failure.textContent = error instanceof LoadFailure ? error.message
    : 'Kieselteich konnte nicht geladen werden. Bitte die Verbindung prüfen und die Seite neu laden.';
  failure.hidden = false;
  console.error(error);
});

window.kieselteich = scriptInterface(page, {ready, timer, runs, pictures, resetWater});

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('./service-worker.js').catch((error) => {
    console.warn(`Kieselteich works online only here: ${error.message}`);
  });
}
