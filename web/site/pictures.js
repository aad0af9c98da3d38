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

const loadPictureLabel = 'Bild laden …';

// What PNG and JPEG files begin with: what tells a picture dropped from a
// scenario dropped.
const pictureSignatures = [
  [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a],
  [0xff, 0xd8, 0xff],
];

async function isPictureFile(file) {
  const head = new Uint8Array(await file.slice(0, 8).arrayBuffer());
  return pictureSignatures.some((signature) => signature.every((byte, i) => head[i] === byte));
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
    button.textContent = loadPictureLabel;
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
    if (await isPictureFile(file)) {
      open(file);
    } else {
      openScenarioFile(file);
    }
  });

  return {build, load};
}
