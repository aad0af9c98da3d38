// An element's timer: runs on animation frames, the ticks due since the
// last frame, of which the core composes only the last, then one picture.
// Time is summed, not ticks counted, since the page's clock is coarse
// (100 µs) and frames come at any interval. Calm water asks for no frame at
// all: the timer sleeps while a tick would change nothing, and every event
// wakes it. Paused, it sleeps whatever happens: drops land, and show at the
// next step. It sleeps too while the element cannot be seen (out of view,
// a hidden tab), and, where the reader asks for reduced motion, until the
// reader's own hand stirs the water: nothing moves by itself then.
import {table} from './core-table.js';

// The most time one animation frame catches up with: a frame up to this
// late still runs all of its ticks; after a longer pause (a busy machine, a
// tab in the background) the late ticks are dropped, as a desktop timer
// merges the fires it missed, instead of running in a burst.
const longestFrameMs = 51;

/// The timer of an element: `pond()` its Pond (or null while there is
/// none), `slowMotion()` how many times further apart its ticks come,
/// `show()` shows its picture, `seen()` whether it can be seen now.
/// `pausedChanged()` is called when it is paused or runs again.
export function createTimer({pond, slowMotion, show, seen}, {pausedChanged}) {
  let paused = false;
  let ticks = 0;
  let frameAsked = false;
  let frame = 0; // the animation frame asked for
  let lastFrame = null; // time of the last frame, null while asleep
  let dueMs = 0; // time owed to ticks not yet run
  // Reduced motion: whether the reader has stirred the water since it was still.
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
  let stirred = false;

  const mayRun = () => pond() !== null && !paused && seen() && (stirred || !reducedMotion.matches);

  function onFrame(now) {
    frameAsked = false;
    const water = pond();
    if (!mayRun()) {
      sleep();
      return;
    }
    const interval = table.tickIntervalMs * slowMotion();
    if (lastFrame !== null) dueMs += Math.max(0, now - lastFrame);
    lastFrame = now;
    const due = Math.floor(dueMs / interval);
    dueMs -= due * interval;
    // (In slow motion a tick may be further apart than a late frame.)
    const count = Math.min(due, Math.max(1, Math.floor(longestFrameMs / interval)));
    if (count > 0) {
      water.tick(count);
      ticks += count;
      show();
    }
    if (water.still()) {
      stirred = false;
      sleep();
    } else {
      askFrame();
    }
  }

  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    frame = requestAnimationFrame(onFrame);
  }

  // Time that passes while nothing could tick (asleep, unseen, or a
  // scenario playing) is not owed.
  function sleep() {
    lastFrame = null;
    dueMs = 0;
  }

  /// Something happened: the timer runs from now until the water is calm
  /// again. `byReader`: the reader's own input on the element did it.
  function wake({byReader = false} = {}) {
    if (byReader) stirred = true;
    if (!mayRun()) return;
    if (lastFrame === null && !frameAsked) lastFrame = performance.now();
    askFrame();
  }

  function setPaused(state) {
    if (paused === state) return;
    paused = state;
    pausedChanged();
    if (paused) {
      sleep();
    } else {
      wake({byReader: true});
    }
  }

  return {
    wake,
    sleep,
    /// Stops or runs the timer.
    setPaused,
    /// One tick, the timer standing (a running one stops first).
    step() {
      setPaused(true);
      pond().tick(1);
      ++ticks;
      show();
    },
    /// Asks for no more frames: the element goes.
    stop() {
      if (frameAsked) cancelAnimationFrame(frame);
      frameAsked = false;
      sleep();
    },
    get paused() {
      return paused;
    },
    /// Timer ticks and steps run since the element started.
    get ticks() {
      return ticks;
    },
  };
}
