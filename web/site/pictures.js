// Pictures of one's own: "Bild laden …" chooses a PNG or JPEG file, which
// takes the textured picture's place under the water (the element decodes
// it in its worker and refuses it in words that name it, changing nothing
// then); "Eigenes Bild entfernen" puts the built-in one back. The element
// keeps each picture under its name for as long as the tab is open, so
// that a scenario's `picture NAME` line finds it.
//
// A file dropped anywhere on the page, onto the pond or beside it, opens
// instead of taking the page's place: a picture goes under the water, any
// other file is played as a scenario.
import {button, fileChooser} from './controls.js';

/// The background's buttons of `app` ({pond, table, say}), with `busy`;
/// `openScenarioFile(file)` opens a dropped file that is no picture.
export function createPictures(app, {busy, openScenarioFile}) {
  const {pond, table} = app;
  const {texts} = table;
  const say = (text) => app.say('background-message', text);
  const chooser = fileChooser('load-picture-file', '.png,.jpg,.jpeg,image/png,image/jpeg', (file) => open(file));

  /// Puts the picture of `file` under the water, saying why when it cannot.
  async function open(file) {
    const controller = new AbortController();
    const work = busy.begin(texts.loadingPictureText, () => controller.abort(
      new DOMException('The picture was not loaded: it was cancelled', 'AbortError')));
    if (!work) return;
    try {
      await pond.loadPicture(file, {signal: controller.signal});
      say('');
    } catch (error) {
      if (error.name === 'AbortError') return;
      say(error.message);
      if (error.name !== 'PictureError') console.error(error);
    } finally {
      work.end();
    }
  }

  const load = button('load-picture', 'picture', texts.loadPictureLabel, () => chooser.click());
  load.classList.add('primary');
  const remove = button('remove-picture', 'texture', texts.removePictureLabel, () => {
    pond.removePicture();
    say(texts.pictureRemovedText);
  });
  document.getElementById('background-actions').append(load, chooser, remove);
  const show = () => {
    remove.disabled = !pond.hasOwnPicture;
  };
  pond.addEventListener('change', show);

  const carriesFiles = (event) => event.dataTransfer?.types.includes('Files');
  document.addEventListener('dragover', (event) => {
    if (carriesFiles(event)) event.preventDefault();
  });
  document.addEventListener('drop', async (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const [file] = event.dataTransfer.files;
    if (!pond.kernels || !file) return;
    if (await pond.isPictureFile(file)) {
      open(file);
    } else {
      openScenarioFile(file);
    }
  });

  return {open, show, starters: () => [load]};
}
