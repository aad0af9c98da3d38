// Playing a scenario: it is measured, copied into the core, read and played
// on a session of its own, all in slices, so that the page keeps answering
// however long it is or runs. Meanwhile the element's session runs on and
// takes the pointer and the properties as ever; when the scenario is done
// its session takes the element's place, with the settings as the scenario
// left them. A newer play(), reset() or the AbortSignal given ends a play
// early. Once the scenario has been read its ticks are known: the play
// tells how far it has come, and may ask before a long one plays. A GIF is
// made in the worker (worker-jobs.js), whose memory goes when it is done.
import {table} from './core-table.js';
import {runJob} from './worker-jobs.js';

// One slice: as many pieces of work as fit in this time, at least one.
const sliceMs = 5;
// A bound on a slice's pieces that holds even where the clock stands still.
const mostPiecesPerSlice = 64;
// Pieces: this many UTF-16 units of the text measured or copied (or bytes
// copied), or this many of the core's units of work (commands, ticks, a
// few lines read); a GIF's tick also encodes a frame.
const pieceText = 1 << 18;
const piecePlay = 8;

const isHighSurrogate = (unit) => unit >= 0xd800 && unit < 0xdc00;
const isLowSurrogate = (unit) => unit >= 0xdc00 && unit < 0xe000;

// What the core says of a scenario too long at `line`, in German and in the
// runner's words (see Pond.runError).
function tooLong(line) {
  const {texts, runnerScenarioTooLong} = table;
  const error = new Error(texts.lineText.replace('{1}', String(line))
    .replace('{2}', texts.scenarioTooLongText));
  error.line = line;
  error.runnerMessage = `${line}: ${runnerScenarioTooLong}`;
  return error;
}

// The scenario's UTF-8 length in bytes, counted without encoding it; one
// longer than the core takes (`table`'s maxScenarioBytes) is refused as the
// core refuses it (at the line that holds the first byte past the limit),
// before any of it is copied.
function* scenarioBytes(text) {
  const limit = table.maxScenarioBytes;
  // The parser skips a byte-order mark before it measures.
  const mark = text.startsWith('\ufeff') ? 1 : 0;
  let bytes = 0;
  let newlines = 0;
  for (let i = mark, pause = pieceText; i < text.length; ++i) {
    if (i >= pause) {
      yield;
      pause += pieceText;
    }
    const unit = text.charCodeAt(i);
    let size = 3; // the rest of the first plane, and a lone surrogate as U+FFFD
    if (unit < 0x80) {
      size = 1;
    } else if (unit < 0x800) {
      size = 2;
    } else if (isHighSurrogate(unit) && isLowSurrogate(text.charCodeAt(i + 1))) {
      size = 4;
      ++i;
    }
    if (bytes + size > limit) throw tooLong(newlines + 1);
    bytes += size;
    if (unit === 0x0a) ++newlines;
  }
  return bytes + 3 * mark;
}

// Copies the scenario, text or bytes, to where begin(size) makes room for
// it, in pieces, each followed by a yield.
function* copyScenario(scenario, begin) {
  // Bytes are a file's or a link's, no longer than the core needs to know
  // that they are too long: the core measures them itself.
  const size = typeof scenario === 'string' ? yield* scenarioBytes(scenario) : scenario.length;
  const target = begin(size);
  if (target === null) throw new Error('out of memory');
  if (typeof scenario !== 'string') {
    for (let start = 0; start < size; start += pieceText) {
      target.set(scenario.subarray(start, start + pieceText), start);
      yield;
    }
    return;
  }
  const encoder = new TextEncoder();
  for (let start = 0, written = 0; start < scenario.length;) {
    let end = Math.min(scenario.length, start + pieceText);
    // A surrogate pair stays whole.
    if (end < scenario.length && isHighSurrogate(scenario.charCodeAt(end - 1))) --end;
    written += target.encode(encoder, scenario.slice(start, end), written);
    start = end;
    yield;
  }
}

/// A run's work in pieces, each followed by a yield: the copy, then
/// resume(budget) until it is done; returns the core's last word, 1 when
/// the scenario is done, 2 when it failed. After each piece, `read()`
/// may yield a promise: the run goes on with what it resolves to.
export function* runPieces(scenario, begin, resume, budget, read = () => undefined) {
  yield* copyScenario(scenario, begin);
  for (;;) {
    const state = resume(budget);
    if (state !== 0) return state;
    yield read();
  }
}

/// The runs of an element's pond: `pond()` is it (it may be replaced by a
/// play's end, so asked anew), `pictures` its pictures of one's own by
/// name (decoded bytes, for the worker's GIFs). `played()` is called when a
/// play's session has become the pond's.
export function createRuns({pond, pictures}, {played}) {
  // The run in progress of each kind, {cancel(reason)} while there is one.
  const playing = {run: null};
  const makingGif = {run: null};

  // The next slice runs as the next task, after input and painting: without
  // a timer's minimum delay, and whatever the page's clock does.
  const channel = new MessageChannel();
  const due = [];
  channel.port1.onmessage = () => due.shift()?.();
  function nextTask(task) {
    due.push(task);
    channel.port2.postMessage(null);
  }

  // Runs `pieces` in slices as the one run of its `kind`; resolves to what
  // finish(state) returns at their end. `signal` or kind.run.cancel(reason)
  // ends it early, and cancelCore() then drops what the core holds of it.
  // A promise yielded holds the run until it settles, and goes back into
  // the pieces as the yield's value.
  function runInSlices(kind, pieces, signal, {cancelCore, finish}) {
    return new Promise((resolve, reject) => {
      const onAbort = () => run.cancel(signal.reason);
      const end = () => {
        if (kind.run === run) kind.run = null;
        signal?.removeEventListener('abort', onAbort);
      };
      const run = {
        cancel(reason) {
          if (kind.run !== run) return;
          cancelCore();
          end();
          reject(reason);
        },
      };
      let given;
      const slice = () => {
        if (kind.run !== run) return;
        const until = performance.now() + sliceMs;
        try {
          for (let count = 0; count < mostPiecesPerSlice; ++count) {
            const {done, value} = pieces.next(given);
            given = undefined;
            if (done) {
              end();
              try {
                resolve(finish(value));
              } catch (error) {
                reject(error);
              }
              return;
            }
            if (value instanceof Promise) {
              value.then((answer) => {
                given = answer;
                slice();
              }, (error) => run.cancel(error));
              return;
            }
            if (performance.now() >= until) break;
          }
        } catch (error) {
          run.cancel(error);
          return;
        }
        nextTask(slice);
      };
      kind.run = run;
      signal?.addEventListener('abort', onAbort);
      slice();
    });
  }

  // Ends the play in progress, which rejects with an AbortError.
  function cancelPlay(why) {
    playing.run?.cancel(new DOMException(`The scenario was not played to its end: ${why}`, 'AbortError'));
  }

  // `scenario`: text, or a file's or a link's bytes. `progress({done,
  // total})` hears the ticks played once they are known; `confirm(ticks)`,
  // once they are, may return a promise of whether to play them;
  // `withoutPictures`: a link's, whose pictures play as the texture.
  function play(scenario, {signal, progress, confirm, withoutPictures = false} = {}) {
    signal?.throwIfAborted();
    cancelPlay('a newer play() began');
    const target = pond();
    let asked = false;
    const read = () => {
      const ticks = target.playTicks();
      progress?.(ticks);
      if (asked || ticks.total < 0) return undefined;
      asked = true;
      return confirm?.(ticks.total)?.then((wanted) => {
        if (!wanted) throw new DOMException('The scenario was not played: it was not wanted', 'AbortError');
      });
    };
    const pieces = runPieces(scenario, (size) => target.playBegin(size, withoutPictures),
      (budget) => target.playResume(budget), piecePlay, read);
    return runInSlices(playing, pieces, signal, {
      cancelCore: () => target.playCancel(),
      finish: (state) => {
        if (state !== 1) throw target.runError();
        const left = {...target.keptState(), missingPictures: target.missingPictures()};
        played();
        return left;
      },
    });
  }

  // The GIF's bytes as a Blob, made in the worker and taken in parts;
  // `choice` is {every, fps, from}, checked. A newer makeGif() ends it.
  async function makeGif(scenario, choice, {signal, progress} = {}) {
    signal?.throwIfAborted();
    makingGif.run?.abort(
      new DOMException('The GIF was not made to its end: a newer gif() began', 'AbortError'));
    const run = new AbortController();
    makingGif.run = run;
    const stop = () => run.abort(signal.reason);
    signal?.addEventListener('abort', stop);
    const parts = [];
    try {
      await runJob(pond().core, {job: 'gif', scenario, choice, pictures: [...pictures]},
        {signal: run.signal, progress, part: (bytes) => parts.push(bytes)});
      return new Blob(parts, {type: 'image/gif'});
    } finally {
      signal?.removeEventListener('abort', stop);
      if (makingGif.run === run) makingGif.run = null;
    }
  }

  // Ends everything in progress: the element goes.
  function cancelAll(why) {
    cancelPlay(why);
    makingGif.run?.abort(new DOMException(`The GIF was not made to its end: ${why}`, 'AbortError'));
    channel.port1.close();
    due.length = 0;
  }

  return {play, makeGif, cancelPlay, cancelAll, nextTask};
}
