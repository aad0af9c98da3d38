// Pictures of one's own: a PNG or JPEG file, chosen, dropped or given to
// kieselteich.picture(), takes the textured picture's place under the
// water. The core checks the file by its header before it decodes
// anything, and refuses it in words that name it; nothing changes then. It
// keeps each picture under its name for as long as the tab is open, so that
// play() finds the picture of a `picture NAME` line that the session
// recorded.
//
// A file dropped anywhere on the page, onto the view or beside it, opens
// instead of taking the page's place: a picture goes under the water, any
// other file is played as a scenario. While the core loads, it is refused.
import {Refusal} from './refusal.js';

// Whether `file` begins as a picture does, by the core's test of a file's
// kind: what tells a picture dropped from a scenario dropped.
async function isPictureFile(pond, file) {
  const head = file.slice(0, pond.table.pictureSignatureBytes);
  return pond.isPicture(new Uint8Array(await head.arrayBuffer()));
}

/// The pictures of `page` ({pond, show(), say()}); files dropped are taken
/// from now on. `wake()` runs the timer; `openScenarioFile(file)` opens a
/// file dropped that is no picture.
export function createPictures(page, {wake, openScenarioFile}) {
  const chooser = document.createElement('input');

  // Puts the picture of file `bytes` under the water, kept under `name`;
  // throws a Refusal with the core's words when the file cannot be.
  function load(bytes, name) {
    const refusal = page.pond.loadPicture(bytes, name);
    if (refusal !== null) throw new Refusal(refusal);
    page.show();
    wake();
  }

  async function open(file) {
    try {
      load(new Uint8Array(await file.arrayBuffer()), file.name);
      page.say('');
    } catch (error) {
      page.say(error.message);
      if (!(error instanceof Refusal)) console.error(error);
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
