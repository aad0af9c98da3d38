// How long the page takes to open a long session, in Chromium and Firefox:
// the link "Link kopieren" makes of a session of 250,000 ticks (about
// fourteen minutes of water), and the file "Szenario speichern …" writes of
// it (the runner's save-session writes the same), opened with play(); for
// comparison, the same session as what was done in it, replayed.
//   node page_open.mjs
// prints a Markdown table; needs build/cli/kieselteich-cli.
import {mkdtemp, readFile, rm} from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

import {runCli} from './assertions.mjs';
import {launch, launchFirefox, openFirefoxPage, openPage, serve} from './fixture.mjs';

const ticks = 250_000;
const done = `drop 128 100\nstep ${ticks}\n`;

// In the page: opens `fragment` as a link pasted into the address bar and
// resolves with the milliseconds until the session is the link's.
async function openLink(fragment) {
  const start = performance.now();
  location.hash = fragment;
  while (!(await window.kieselteich.snapshot()).scenario.startsWith('state ')) {
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  return performance.now() - start;
}

async function playTimed(scenario) {
  const start = performance.now();
  await window.kieselteich.play(scenario);
  return performance.now() - start;
}

async function measure(page, saved) {
  const link = await page.evaluate(async (text) => {
    const {scenarioLink} = await import('./scenario-link.js');
    return scenarioLink(text, location.href);
  }, saved);
  const fragment = link.slice(link.indexOf('#'));
  return {
    linkBytes: link.length,
    link: await page.evaluate(openLink, fragment),
    file: await page.evaluate(playTimed, saved),
    replay: await page.evaluate(playTimed, done),
  };
}

async function main() {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'kieselteich-open-'));
  const server = await serve();
  try {
    await runCli(folder, 'long', `${done}save-session saved.txt\n`);
    const saved = await readFile(path.join(folder, 'saved.txt'), 'utf8');
    const rows = [];
    const chromium = await launch();
    try {
      const {page} = await openPage(chromium, server.url);
      rows.push(['Chromium', await measure(page, saved)]);
    } finally {
      await chromium.close();
    }
    const firefox = await launchFirefox();
    try {
      const {page} = await openFirefoxPage(firefox, server.url);
      rows.push(['Firefox ESR', await measure(page, saved)]);
    } finally {
      await firefox.close();
    }
    console.log(`A session of ${ticks.toLocaleString('en')} ticks; its saved scenario is ${saved.length} bytes.\n`);
    console.log('| browser | link (length) | saved session, play() | what was done, replayed |');
    console.log('|---|---|---|---|');
    const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
    for (const [browser, r] of rows) {
      console.log(`| ${browser} | ${s(r.link)} (${r.linkBytes.toLocaleString('en')} characters) | ${s(r.file)} | ${s(r.replay)} |`);
    }
  } finally {
    await server.close();
    await rm(folder, {recursive: true, force: true});
  }
}

await main();
