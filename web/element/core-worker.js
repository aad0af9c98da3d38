// The worker: a job that takes memory or time (decoding a picture, making a
// GIF) runs here, on an instance of the tools module of its own, so that
// the page stays free meanwhile and the memory the job took goes when the
// page ends the worker after it (WebAssembly memory never shrinks).
//
// A job is one message with `code`, the tools module compiled
// (core-loader.js), and one of:
//   {job: 'picture', name, file}: a Blob, judged by its size and first
//     bytes before it is read whole, then decoded;
//   {job: 'bitmap', name, bitmap}: an ImageBitmap's pixels;
//   {job: 'gif', scenario, choice, pictures}: the GIF of a scenario whose
//     `picture` lines may name `pictures` ([name, decoded bytes] pairs).
// The worker answers with messages: {progress: {done, total}} now and then,
// a GIF's {part} as it is made, and at the end {result} or {error: {message,
// line, runnerMessage, refusal}} (refusal: words to show as they are).
import {startCore} from './core-loader.js';
import {Tools} from './pond-core.js';
import {runPieces} from './runs.js';

// How much of a file's beginning is read to judge it: a PNG's header is in
// its first 33 bytes, a JPEG's mostly within this (a longer one is judged
// once it has been read whole).
const headBytes = 1 << 16;
// A GIF leaves the worker in parts of about this many bytes.
const gifPartBytes = 1 << 20;
// A GIF's work between two looks at its progress: a few frames.
const gifBudget = 4;
const progressEveryMs = 100;

// Words the page shows as they are.
class Refusal extends Error {}

function deliver({picture, refusal}) {
  if (refusal !== undefined) throw new Refusal(refusal);
  postMessage({result: picture}, [picture.buffer]);
}

async function decodePicture(tools, {name, file}) {
  const head = new Uint8Array(await file.slice(0, headBytes).arrayBuffer());
  const refusal = tools.checkPictureHead(name, head, file.size);
  if (refusal !== null) throw new Refusal(refusal);
  deliver(tools.decodePicture(name, new Uint8Array(await file.arrayBuffer())));
}

function decodeBitmap(tools, {name, bitmap}) {
  const {width, height} = bitmap;
  let pixels = new Uint8Array(0);
  if (width > 0 && height > 0) {
    const context = new OffscreenCanvas(width, height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    pixels = new Uint8Array(context.getImageData(0, 0, width, height).data.buffer);
  }
  bitmap.close();
  deliver(tools.pictureFromPixels(name, pixels, width, height));
}

function makeGif(tools, {scenario, choice, pictures}) {
  const pieces = runPieces(scenario, (size) => tools.gifBegin(size, choice, pictures),
    (budget) => tools.gifResume(budget), gifBudget);
  let shown = 0;
  for (let step = pieces.next(); ; step = pieces.next()) {
    const now = performance.now();
    if (now - shown >= progressEveryMs) {
      shown = now;
      postMessage({progress: tools.gifTicks()});
    }
    if (step.done && step.value !== 1) throw tools.gifError();
    if (step.done || tools.gifSize() >= gifPartBytes) {
      const part = tools.takeGifPart();
      postMessage({part}, [part.buffer]);
    }
    if (step.done) break;
  }
  postMessage({result: null});
}

const jobs = {picture: decodePicture, bitmap: decodeBitmap, gif: makeGif};

onmessage = async ({data}) => {
  try {
    await jobs[data.job](new Tools(await startCore(data.code)), data);
  } catch (error) {
    postMessage({error: {message: error.message, line: error.line, runnerMessage: error.runnerMessage,
                         refusal: error instanceof Refusal}});
  }
};
