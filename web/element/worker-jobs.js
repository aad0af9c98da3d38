// Jobs for the worker (core-worker.js), one worker a job: it starts its own
// instance of the tools module, does the job and is ended, and the memory
// the job took goes with it. A job ended early (its AbortSignal) ends the
// worker at once, wherever it is.
import {toolsCode} from './core-loader.js';

/// Runs `job` (core-worker.js's message) on the tools module of the flavour
/// of `core`, the page's Core; resolves to its result, or rejects with its
/// error (an Error with the core's words, its `line` and `runnerMessage`),
/// or with an AbortError when `signal` aborts. `progress({done, total})`
/// hears how far it is, `part(bytes)` takes a GIF's parts as they come.
export async function runJob(core, job, {signal, progress = () => {}, part = () => {}} = {}) {
  signal?.throwIfAborted();
  const code = await toolsCode(core);
  signal?.throwIfAborted();
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./core-worker.js', import.meta.url), {type: 'module'});
    const end = () => {
      worker.terminate();
      signal?.removeEventListener('abort', onAbort);
    };
    const onAbort = () => {
      end();
      reject(signal.reason);
    };
    signal?.addEventListener('abort', onAbort);
    worker.onmessage = ({data}) => {
      if (data.progress) {
        progress(data.progress);
      } else if (data.part) {
        part(data.part);
      } else if (data.error) {
        end();
        reject(Object.assign(new Error(data.error.message),
          {line: data.error.line, runnerMessage: data.error.runnerMessage, refusal: data.error.refusal}));
      } else {
        end();
        resolve(data.result);
      }
    };
    worker.onerror = (event) => {
      end();
      reject(new Error(`The worker failed: ${event.message ?? 'it could not start'}`));
    };
    worker.postMessage({...job, code});
  });
}
