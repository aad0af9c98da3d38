// The timer: runs on animation frames, the ticks due since the last frame,
// of which the core composes only the last, then one picture. Time is
// summed, not ticks counted, since the page's clock is coarse (100 µs) and
// frames come at any interval. Calm water asks for no frame at all: the
// timer sleeps while a tick would change nothing, and every event wakes it.
// Paused, it sleeps whatever happens: drops land, and show at the next step.

// The most time one animation frame catches up with: a frame up to this
// late still runs all of its ticks; after a longer pause (a busy machine, a
// tab in the background) the late ticks are dropped, as a desktop timer
// merges the fires it missed, instead of running in a burst.
const longestFrameMs = 51;

/// The timer of `page` ({pond, show()}; the pond there once it has loaded).
/// `pausedChanged()` is called when it is paused or runs again.
export function createTimer(page, {pausedChanged}) {
  let paused = false;
  let ticks = 0;
  let frameAsked = false;
  let lastFrame = null; // time of the last frame, null while asleep or hidden
  let dueMs = 0; // time owed to ticks not yet run

  function frame(now) {
    frameAsked = false;
    if (document.hidden || paused) {
      sleep();
      return;
    }
    const {pond} = page;
    const interval = pond.table.tickIntervalMs;
    if (lastFrame !== null) dueMs += Math.max(0, now - lastFrame);
    lastFrame = now;
    const due = Math.floor(dueMs / interval);
    dueMs -= due * interval;
    const count = Math.min(due, Math.floor(longestFrameMs / interval));
    if (count > 0) {
      pond.tick(count);
      ticks += count;
      page.show();
    }
    if (pond.still()) {
      sleep();
    } else {
      askFrame();
    }
  }

  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(frame);
  }

  // Time that passes while nothing could tick (asleep, hidden, or a scenario
  // playing) is not owed.
  function sleep() {
    lastFrame = null;
    dueMs = 0;
  }

  // Something happened: the timer runs from now until the water is calm again.
  function wake() {
    if (!page.pond || paused) return;
    if (lastFrame === null && !frameAsked) lastFrame = performance.now();
    askFrame();
  }

  function setPaused(state) {
    paused = state;
    pausedChanged();
    if (paused) {
      sleep();
    } else {
      wake();
    }
  }

  document.addEventListener('visibilitychange', () => {
    sleep();
    if (!document.hidden) wake();
  });

  return {
    wake,
    sleep,
    /// Stops or runs the timer.
    setPaused,
    /// One tick, the timer standing (a running one stops first).
    step() {
      if (!paused) setPaused(true);
      page.pond.tick(1);
      ++ticks;
      page.show();
    },
    get paused() {
      return paused;
    },
    /// Timer ticks and steps run since the page started.
    get ticks() {
      return ticks;
    },
  };
}
