// The page's CPU time in headless Chromium: all of Chromium's processes
// together (the browser, its renderer, GPU and utility processes), summed
// from /proc over a span of seconds, once on calm water and once with waves
// running.
//   node page_cpu.mjs [SECONDS]
// prints each as a share of one core. Linux only.
import {readdirSync, readFileSync} from 'node:fs';

import {launch, openPage, serve} from './harness.mjs';

const seconds = Number(process.argv[2] ?? 20);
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

async function measure(page, what) {
  const ticksBefore = await page.evaluate(() => window.kieselteich.ticks);
  const before = cpuSeconds();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = cpuSeconds();
  const ticks = (await page.evaluate(() => window.kieselteich.ticks)) - ticksBefore;
  let used = 0;
  // A process that started meanwhile counts from zero.
  for (const [pid, total] of after) used += total - (before.get(pid) ?? 0);
  const share = (100 * used / seconds).toFixed(2);
  console.log(`  ${what}: ${share} % of one core over ${seconds} s (${ticks} ticks, ` +
              `${after.size} Chromium processes)`);
}

const server = await serve();
const browser = await launch();
try {
  const {context, page} = await openPage(browser, server.url);
  console.log(`The page's CPU, all of Chromium's processes (${await page.evaluate(
    () => window.kieselteich.kernels)} kernels):`);
  // Let the start settle: the first frames, the service worker's install.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await measure(page, 'calm water');
  await page.evaluate(() => window.kieselteich.play(
    'damping 0\ndrop 60 70 40\ndrop 190 190 -40\nstep 50'));
  await measure(page, 'waves running');
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
