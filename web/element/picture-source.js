// Pictures an element is given: an address, a file (Blob), an <img>, or a
// bitmap (an ImageBitmap, a canvas, …), each made into the 256 x 256
// picture the water lies over. Files go to the worker as they are, so
// that the same file gives the same bytes as the runner's `picture FILE`;
// a bitmap is the browser's decoding, its pixels scaled by the same rule.
import {table} from './core-table.js';
import {runJob} from './worker-jobs.js';

/// Why a picture cannot be had: `message` in German, to show as it is;
/// `reason` one of 'cross-origin', 'unreachable', 'http' (a server's
/// error) or 'picture' (the file is no picture the core takes).
export class PictureError extends Error {
  constructor(message, reason) {
    super(message);
    this.name = 'PictureError';
    this.reason = reason;
  }
}

const format = (pattern, ...values) =>
  values.reduce((text, value, index) => text.replaceAll(`{${index + 1}}`, String(value)), pattern);

// The name a picture of `address` is kept under: its file's, or "bild".
function nameOf(address) {
  try {
    const file = new URL(address, document.baseURI).pathname.split('/').pop();
    return decodeURIComponent(file) || 'bild';
  } catch {
    return 'bild';
  }
}

// The file at `address`, fetched as a page may: a server elsewhere must
// allow it (CORS), as for any picture whose pixels a page reads.
async function fetchFile(address, name, signal) {
  const url = new URL(address, document.baseURI);
  let response;
  try {
    response = await fetch(url, {signal, mode: 'cors', credentials: 'same-origin'});
  } catch (error) {
    if (error.name === 'AbortError') throw error;
    const elsewhere = url.origin !== location.origin && !url.protocol.startsWith('data') &&
      !url.protocol.startsWith('blob');
    throw elsewhere ? new PictureError(format(table.texts.pictureCrossOriginText, name), 'cross-origin')
      : new PictureError(format(table.texts.pictureUnreachableText, name), 'unreachable');
  }
  if (!response.ok) {
    throw new PictureError(format(table.texts.pictureHttpErrorText, name, response.status), 'http');
  }
  return response.blob();
}

/// What `source` is as a picture to decode: {name, job} for the worker,
/// a job being {job: 'picture', file} or {job: 'bitmap', bitmap}. `name`
/// overrides the name it is kept under.
export async function pictureJob(source, {name, signal} = {}) {
  if (typeof source === 'string' || source instanceof URL) {
    const called = name ?? nameOf(String(source));
    return {name: called, job: {job: 'picture', file: await fetchFile(String(source), called, signal)}};
  }
  if (source instanceof Blob) {
    return {name: name ?? (source.name || 'bild'), job: {job: 'picture', file: source}};
  }
  if (typeof HTMLImageElement !== 'undefined' && source instanceof HTMLImageElement) {
    // Its file, as the browser has it (from its cache, most often).
    const address = source.currentSrc || source.src;
    const called = name ?? nameOf(address);
    return {name: called, job: {job: 'picture', file: await fetchFile(address, called, signal)}};
  }
  if (typeof ImageBitmap !== 'undefined' && !(source instanceof ImageBitmap)) {
    try {
      source = await createImageBitmap(source);
    } catch (error) {
      // A canvas that shows a picture of another server's cannot be read.
      const message = error.name === 'SecurityError' ? table.texts.pictureCrossOriginText
        : table.texts.pictureUnreachableText;
      throw new PictureError(format(message, name ?? 'bild'),
        error.name === 'SecurityError' ? 'cross-origin' : 'unreachable');
    }
  }
  return {name: name ?? 'bild', job: {job: 'bitmap', bitmap: source}};
}

/// Decodes `source` in the worker of `core`: {name, picture}, the decoded
/// bytes a Pond's putPicture takes. Throws a PictureError, or an AbortError
/// when `signal` aborts first.
export async function decodePicture(core, source, {name, signal} = {}) {
  const {name: called, job} = await pictureJob(source, {name, signal});
  try {
    return {name: called, picture: await runJob(core, {...job, name: called}, {signal})};
  } catch (error) {
    if (error.name === 'AbortError') throw error;
    throw error.refusal ? new PictureError(error.message, 'picture') : error;
  }
}
