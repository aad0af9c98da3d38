// The page bounded against long and untrusted input, as cases that run in
// Chromium (bounded.test.mjs) and in Firefox (firefox.test.mjs) alike: they
// use only what both drivers offer (evaluate with one argument, the mouse).
// A long link shows its progress and stops when cancelled, one of more than
// a minute asks first, a link of a session with its own picture opens on
// the built-in background, a file too large is refused by its size without
// being read, the script interface rejects with typed errors, and quick
// presses of "Schritt" are a tick each.
import assert from 'node:assert/strict';
import {setTimeout as sleep} from 'node:timers/promises';

import {assertSameState, played, snapshot} from './assertions.mjs';

/// Waits until `check(arg)`, run in the page, is true; fails naming `what`.
export async function until(page, check, arg, what, ms = 30000) {
  const end = Date.now() + ms;
  while (!await page.evaluate(check, arg)) {
    if (Date.now() > end) assert.fail(`waited in vain for ${what}`);
    await sleep(20);
  }
}

// Clicks the middle of the element with `id`, with the mouse.
async function press(page, id) {
  const {x, y} = await page.evaluate((name) => {
    document.getElementById(name).scrollIntoView({block: 'nearest'});
    const box = document.getElementById(name).getBoundingClientRect();
    return {x: box.x + box.width / 2, y: box.y + box.height / 2};
  }, id);
  await page.mouse.click(x, y);
}

// The page's link to `scenario`, as "Link kopieren" makes it.
const linkTo = (page, scenario) => page.evaluate(async (text) => {
  const {scenarioLink} = await import('./scenario-link.js');
  return scenarioLink(text, location.href);
}, scenario);

// Opens `link` as a link pasted into the page's address bar.
const follow = (page, link) => page.evaluate((fragment) => {
  location.hash = fragment;
}, link.slice(link.indexOf('#')));

const busyGone = () => document.getElementById('busy').hidden && !document.getElementById('pond').ariaBusy;
const message = (page) => page.evaluate(() => document.getElementById('scenario-message').textContent);

/// The cases: [name, run({page, open(url), url})].
export const boundedCases = [
  ['a link of more than a minute asks first; its replay shows progress, and cancelling leaves the page as it was',
    async ({page}) => {
      await page.evaluate(() => window.kieselteich.pause());
      const before = await snapshot(page);
      await follow(page, await linkTo(page, 'drop 128 128\nstep 1000000000\n'));
      await until(page, () => !document.getElementById('busy-question').hidden, undefined, 'the question');
      const question = await page.evaluate(() => document.getElementById('busy-question').textContent);
      assert.match(question, /1\.000\.000\.000 Schritte, so lange wie etwa 35 Tage Wasser/);
      assert.equal(await page.evaluate(() => document.getElementById('open').disabled), true,
        'a second opening cannot start meanwhile');
      await press(page, 'busy-cancel');
      await until(page, busyGone, undefined, 'the end of the opening');
      assert.equal((await snapshot(page)).scenario, before.scenario, 'nothing played');

      await follow(page, await linkTo(page, 'drop 128 128\nstep 10000000\n'));
      await until(page, () => !document.getElementById('busy-yes').hidden, undefined, 'the question');
      await press(page, 'busy-yes');
      await until(page, () => document.querySelector('#busy progress').value > 0, undefined, 'progress');
      await press(page, 'busy-cancel');
      await until(page, busyGone, undefined, 'the end of the replay');
      const after = await snapshot(page);
      assert.equal(after.scenario, before.scenario, 'the page\'s session after a cancelled replay');
      assertSameState(after, before, 'the page after a cancelled replay');
      assert.equal(await message(page), '');
      assert.equal(await page.evaluate(() => document.getElementById('open').disabled), false);
    }],

  ['a link of a session with its own picture opens its walls and waves on the built-in background, saying so',
    async ({page, open, url}) => {
      await page.evaluate(async () => {
        const canvas = new OffscreenCanvas(40, 30);
        canvas.getContext('2d').fillRect(5, 5, 20, 10);
        const png = await (await canvas.convertToBlob({type: 'image/png'})).arrayBuffer();
        await window.kieselteich.play('wall 100 100 160 104\nobstacle walls\ndrop 128 60\nstep 5\n');
        await window.kieselteich.picture(png, 'cat.png');
        window.kieselteich.pause();
        window.kieselteich.step();
        window.kieselteich.drop(130, 140);
      });
      const sent = await snapshot(page);
      assert.match(sent.scenario, /^picture cat\.png$/m);
      const link = await linkTo(page, sent.scenario);
      const other = await open(url + link.slice(link.indexOf('#')));
      try {
        await until(other.page, busyGone, undefined, 'the link opened');
        assert.equal(await message(other.page),
          'Das Bild „cat.png“ war nicht Teil des Links; an seiner Stelle liegt der eingebaute Hintergrund.');
        await other.page.evaluate(() => window.kieselteich.pause());
        const opened = await snapshot(other.page);
        // The sender's scenario with the texture for the picture, as a
        // session writes it down.
        await played(page, sent.scenario.replace(/^picture cat\.png$/m, 'picture texture'));
        const expected = (await snapshot(page)).scenario;
        assert.ok(opened.scenario.startsWith(expected), `${opened.scenario} after ${expected}`);
        // What the opened page shows is that scenario on the built-in
        // texture, walls and waves alike, in either page.
        assertSameState(opened, await played(page, opened.scenario), 'the opened link');
        assert.deepEqual(other.errors, []);
      } finally {
        await other.context.close();
      }
    }],

  ['a picture file larger than any is refused by its size, its bytes unread',
    async ({page}) => {
      const {refusal, mostRead, grown} = await page.evaluate(async () => {
        const reads = [];
        const read = Blob.prototype.arrayBuffer;
        Blob.prototype.arrayBuffer = function arrayBuffer() {
          reads.push(this.size);
          return read.call(this);
        };
        const before = window.kieselteich.memoryBytes;
        const mebibyte = new Blob([new Uint8Array(1 << 20)]);
        const signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
        const file = new File([signature, ...Array(300).fill(mebibyte)], 'gross.png', {type: 'image/png'});
        const transfer = new DataTransfer();
        transfer.items.add(file);
        const chooser = document.getElementById('load-picture-file');
        chooser.files = transfer.files;
        chooser.dispatchEvent(new Event('change'));
        const shown = document.getElementById('background-message');
        while (shown.textContent === '') await new Promise((resolve) => setTimeout(resolve, 10));
        Blob.prototype.arrayBuffer = read;
        return {refusal: shown.textContent, mostRead: Math.max(...reads),
                grown: window.kieselteich.memoryBytes - before};
      });
      assert.equal(refusal, 'Das Bild „gross.png“ ist größer als 256 MiB');
      assert.ok(mostRead <= 1 << 16, `read ${mostRead} bytes of it`);
      assert.ok(grown <= 32 << 20, `the core grew by ${grown} bytes`);
    }],

  ['the script interface rejects with TypeError, RangeError or AbortError saying what is wrong',
    async ({page}) => {
      const outcomes = await page.evaluate(async () => {
        const k = window.kieselteich;
        const later = (call) => {
          const controller = new AbortController();
          const promise = call(controller.signal);
          setTimeout(() => controller.abort(), 30);
          return promise;
        };
        const cases = {
          'drop of text': [() => k.drop('a', 1), 'TypeError'],
          'play of a number': [() => k.play(5), 'TypeError'],
          'gif every 0': [() => k.gif('step 1', {every: 0}), 'RangeError'],
          'picture of 257 MiB': [() => k.picture(new ArrayBuffer(257 * 2 ** 20)), 'RangeError'],
          'picture named by a number': [() => k.picture(new Uint8Array(8), 5), 'TypeError'],
          'play aborted before': [() => k.play('step 1', {signal: AbortSignal.abort()}), 'AbortError'],
          'gif aborted while made': [() => later((signal) => k.gif('drop 1 1\nstep 100000', {signal})),
            'AbortError'],
          'play aborted while played': [() => later((signal) => k.play('drop 1 1\nstep 1000000', {signal})),
            'AbortError'],
        };
        const out = [];
        for (const [what, [call, wanted]] of Object.entries(cases)) {
          try {
            await call();
            out.push({what, wanted, name: 'resolved'});
          } catch (error) {
            out.push({what, wanted, name: error?.name, isError: error instanceof Error, message: error?.message});
          }
        }
        return out;
      });
      for (const {what, wanted, name, isError, message: words} of outcomes) {
        assert.equal(name, wanted, `${what}: ${words}`);
        assert.ok(isError, `${what}: an Error`);
        assert.match(words, /[a-z]{3,}/, `${what}: says what is wrong`);
      }
    }],

  ['a GIF is made beside the page: the core of the page holds no more for it, and quick "Schritt" presses are a tick each',
    async ({page}) => {
      const before = await page.evaluate(() => window.kieselteich.memoryBytes);
      const size = await page.evaluate(async () =>
        (await window.kieselteich.gif('drop 128 128\nstep 700\n', {every: 7})).length);
      assert.ok(size > 1000, `a GIF of ${size} bytes`);
      assert.equal(await page.evaluate(() => window.kieselteich.memoryBytes), before);

      await page.evaluate(() => window.kieselteich.pause());
      const start = await page.evaluate(() => window.kieselteich.ticks);
      for (let i = 0; i < 10; ++i) {
        await press(page, 'step');
        await sleep(50);
      }
      await until(page, (ticks) => window.kieselteich.ticks >= ticks + 10, start, 'ten ticks', 5000);
      await sleep(200);
      assert.equal(await page.evaluate(() => window.kieselteich.ticks), start + 10);
    }],
];
