// Pictures of one's own: a PNG or JPEG file, chosen, dropped or given to
// kieselteich.picture(), takes the textured picture's place under the
// water. The core checks the file by its header before it decodes
// anything, and refuses it in words that name it; nothing changes then. It
// keeps each picture under its name for as long as the tab is open, so that
// play() finds the picture of a `picture NAME` line that the session
// recorded.
//
// A file is judged by its size and its first bytes before it is read whole,
// and decoded in the page's worker (worker-jobs.js), which is ended after
// it: the page never holds the file, only the 256 x 256 picture made of it.
//
// A file dropped anywhere on the page, onto the view or beside it, opens
// instead of taking the page's place: a picture goes under the water, any
// other file is played as a scenario. While the core loads, it is refused.
import {Refusal} from './refusal.js';
import {runJob} from './worker-jobs.js';

// How much of a file's beginning is read to judge it: a PNG's header is in
// its first 33 bytes, a JPEG's mostly within this (a longer one is judged
// once it has been read whole, in the worker).
const headBytes = 1 << 16;

// Whether `file` begins as a picture does, by the core's test of a file's
// kind: what tells a picture dropped from a scenario dropped.
async function isPictureFile(pond, file) {
  const head = file.slice(0, pond.table.pictureSignatureBytes);
  return pond.isPicture(new Uint8Array(await head.arrayBuffer()));
}

/// The pictures of `page` ({pond, show(), say()}); files dropped are taken
/// from now on. `wake()` runs the timer; `openScenarioFile(file)` opens a
/// file dropped that is no picture; `busy` shows the work.
export function createPictures(page, {wake, openScenarioFile, busy}) {
  const chooser = document.createElement('input');

  // Puts the picture of `file` (a Blob) under the water, kept under
  // `name`; throws a Refusal with the core's words when the file cannot be,
  // an AbortError when `signal` aborts first. `progress()` hears that the
  // file is being read and decoded.
  async function load(file, name, {signal, progress = () => {}} = {}) {
    const {pond} = page;
    const head = new Uint8Array(await file.slice(0, headBytes).arrayBuffer());
    const refusal = pond.checkPictureHead(name, head, file.size);
    if (refusal !== null) throw new Refusal(refusal);
    signal?.throwIfAborted();
    progress();
    let picture;
    try {
      picture = await runJob(pond, {job: 'picture', name, file}, {signal});
    } catch (error) {
      throw error.name === 'AbortError' ? error : new Refusal(error.message);
    }
    pond.putPicture(name, picture);
    page.show();
    wake();
  }

  async function open(file) {
    const controller = new AbortController();
    const work = busy.begin(page.pond.table.texts.loadingPictureText, () => controller.abort(
      new DOMException('The picture was not loaded: it was cancelled', 'AbortError')));
    if (!work) return;
    try {
      await load(file, file.name, {signal: controller.signal});
      page.say('');
    } catch (error) {
      if (error.name === 'AbortError') return;
      page.say(error.message);
      if (!(error instanceof Refusal)) console.error(error);
    } finally {
      work.end();
    }
  }

  function build() {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'load-picture';
    button.textContent = page.pond.table.texts.loadPictureLabel;
    button.addEventListener('click', () => chooser.click());
    chooser.type = 'file';
    chooser.id = 'load-picture-file';
    chooser.accept = '.png,.jpg,.jpeg,image/png,image/jpeg';
    chooser.hidden = true;
    chooser.addEventListener('change', () => {
      const [file] = chooser.files;
      chooser.value = '';
      if (file) open(file);
    });
    document.getElementById('plain-box').after(button, chooser);
  }

  const carriesFiles = (event) => event.dataTransfer?.types.includes('Files');
  document.addEventListener('dragover', (event) => {
    if (carriesFiles(event)) event.preventDefault();
  });
  document.addEventListener('drop', async (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const [file] = event.dataTransfer.files;
    if (!page.pond || !file) return;
    if (await isPictureFile(page.pond, file)) {
      open(file);
    } else {
      openScenarioFile(file);
    }
  });

  return {build, load};
}
