// The page's CPU time in headless Chromium: all of Chromium's processes
// together (the browser, its renderer, GPU and utility processes), summed
// from /proc over a span of seconds, on calm water and with waves running
// with either module. Beside it, what the same browser takes to show any
// animation at all: a loop of animation frames that draws nothing, one
// that puts a 256 x 256 picture into a canvas of the view's size each
// frame, without computing it, and one that shows a new 512 x 512 picture
// each frame, the floor of any page whose view changes at every frame
// without a GPU. The page's own share is what it takes above them.
//   node page_cpu.mjs [SECONDS]
// prints each as a share of one core. Linux only.
import {readdirSync, readFileSync} from 'node:fs';

import {launch, openPage, serve} from './fixture.mjs';

// (Spans shorter than half a minute move with whatever else the machine runs.)
const seconds = Number(process.argv[2] ?? 30);
const clockTicksPerSecond = 100; // USER_HZ on Linux

// Processes whose parent is `pid`, and theirs, and so on.
function descendants(pid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      parents.set(Number(name), Number(statFields(Number(name))[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const queue = [pid];
  while (queue.length > 0) {
    const parent = queue.shift();
    for (const [child, itsParent] of parents) {
      if (itsParent === parent) {
        found.push(child);
        queue.push(child);
      }
    }
  }
  return found;
}

// The fields of /proc/PID/stat after the command's name: state, ppid, ...
function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

// CPU seconds (user and system) each of Chromium's processes has used.
function cpuSeconds() {
  const used = new Map();
  for (const pid of descendants(process.pid)) {
    try {
      const fields = statFields(pid);
      // utime and stime are fields 14 and 15 of stat, 11 and 12 after the name.
      used.set(pid, (Number(fields[11]) + Number(fields[12])) / clockTicksPerSecond);
    } catch {
      // gone meanwhile
    }
  }
  return used;
}

const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// `count` says how many ticks or frames the page has run.
async function measure(page, what, count, unit) {
  const countBefore = await page.evaluate(count);
  const before = cpuSeconds();
  await pause(seconds * 1000);
  const after = cpuSeconds();
  const counted = (await page.evaluate(count)) - countBefore;
  let used = 0;
  // A process that started meanwhile counts from zero.
  for (const [pid, total] of after) used += total - (before.get(pid) ?? 0);
  const share = (100 * used / seconds).toFixed(2);
  console.log(`  ${what}: ${share} % of one core over ${seconds} s (${counted} ${unit}, ` +
              `${after.size} Chromium processes)`);
}

const ticks = () => window.kieselteich.ticks;

async function measurePage(browser, query) {
  const {context, page} = await openPage(browser, `${server.url}${query}`);
  console.log(`The page, ${await page.evaluate(() => window.kieselteich.kernels)} kernels:`);
  // Let the start settle: the first frames, the service worker's install.
  await pause(3000);
  if (query === '') await measure(page, 'calm water', ticks, 'ticks');
  // At the start's damping the water never comes to rest: its rounding
  // keeps thousands of cells moving.
  await page.evaluate(() => window.kieselteich.play('drop 60 70 40\ndrop 190 190 -40\nstep 50'));
  await measure(page, 'waves running', ticks, 'ticks');
  await context.close();
}

// A view-sized canvas showing one of two ready pictures of `side` pixels
// in turn, or with `draw` false nothing at all, at every animation frame.
function animation(draw, side = 256) {
  return `<!DOCTYPE html><canvas width="${side}" height="${side}"
    style="width: 512px; height: 512px; image-rendering: pixelated"></canvas><script>
  const context = document.querySelector('canvas').getContext('2d', {alpha: false});
  const pictures = [0, 1].map((shade) => {
    const picture = new ImageData(${side}, ${side});
    for (let i = 0; i < picture.data.length; ++i) picture.data[i] = (i * 7 + shade * 128) & 255;
    return picture;
  });
  window.frames = 0;
  const frame = () => {
    if (${draw}) context.putImageData(pictures[window.frames % 2], 0, 0);
    ++window.frames;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  </script>`;
}

async function measureAnimation(browser, what, draw, side) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.setContent(animation(draw, side));
  await pause(3000);
  await measure(page, what, () => window.frames, 'frames');
  await context.close();
}

const server = await serve();
const browser = await launch();
try {
  console.log("CPU time of all of Chromium's processes together");
  await measurePage(browser, '');
  await measurePage(browser, '?kernels=plain');
  console.log('Any animation in the same browser:');
  await measureAnimation(browser, 'animation frames that draw nothing', false);
  await measureAnimation(browser, 'a 256 x 256 picture shown at 512 x 512 each frame', true);
  await measureAnimation(browser, 'a new 512 x 512 picture each frame (the floor)', true, 512);
} finally {
  await browser.close();
  await server.close();
}
