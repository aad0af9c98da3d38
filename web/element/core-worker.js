// The page's worker: a job that takes memory or time (decoding a picture
// file, making a GIF) runs here, on an instance of the core of its own, so
// that the page stays free meanwhile and the memory the job took goes when
// the page ends the worker after it (WebAssembly memory never shrinks).
//
// A job is one message: {job: 'picture', code, name, file}, a Blob whose
// picture is decoded, or {job: 'gif', code, scenario, choice}; `code` is
// the page's Pond.code. The worker answers with messages: {progress: {done,
// total}} now and then, a GIF's {part} as it is made, and at the end
// {result} or {error: {message, line, runnerMessage}}.
import {startPond} from './core-loader.js';
import {runPieces} from './runs.js';

// A GIF leaves the worker in parts of about this many bytes.
const gifPartBytes = 1 << 20;
// A GIF's work between two looks at its progress: a few frames.
const gifBudget = 4;
const progressEveryMs = 100;

async function decodePicture(pond, {name, file}) {
  const {picture, refusal} = pond.decodePicture(name, new Uint8Array(await file.arrayBuffer()));
  if (refusal !== undefined) throw new Error(refusal);
  postMessage({result: picture}, [picture.buffer]);
}

function makeGif(pond, {scenario, choice}) {
  const pieces = runPieces(scenario, pond.table, (size) => pond.gifBegin(size, choice),
    (budget) => pond.gifResume(budget), gifBudget);
  let shown = 0;
  for (let step = pieces.next(); ; step = pieces.next()) {
    const now = performance.now();
    if (now - shown >= progressEveryMs) {
      shown = now;
      postMessage({progress: pond.gifTicks()});
    }
    if (step.done && step.value !== 1) throw pond.runError();
    if (step.done || pond.gifSize() >= gifPartBytes) {
      const part = pond.takeGifPart();
      postMessage({part}, [part.buffer]);
    }
    if (step.done) break;
  }
  postMessage({result: null});
}

onmessage = async ({data}) => {
  try {
    const pond = await startPond(data.code);
    if (data.job === 'picture') {
      await decodePicture(pond, data);
    } else {
      makeGif(pond, data);
    }
  } catch (error) {
    postMessage({error: {message: error.message, line: error.line, runnerMessage: error.runnerMessage}});
  }
};
