// The page keeps and shares its session, in headless Chromium: what the
// pointer, fingers, keys and controls did is a scenario that the desktop
// runner and play() replay byte for byte; its GIFs are the runner's; a link
// to it reproduces it in a new page; pause and step tick as often as asked;
// files and links that cannot be opened change nothing. Build the site
// first (scripts/web.sh --build); the comparisons with the runner need
// build/cli/kieselteich-cli.
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {test} from 'node:test';
import zlib from 'node:zlib';

import {
  assertGifAsRunner, assertRunnerGives, assertSameBytes, assertSameState, cliGif, cliMessage, decodePng,
  noCli, pageGif, played, runCli, snapshot, viewPixels, viewPoint,
} from './assertions.mjs';
import {openPage, rootFolder, useSite} from './fixture.mjs';

const site = useSite({folder: 'session'});

// The sum of a scenario's step lines.
const ticksOf = (scenario) => [...scenario.matchAll(/^step (\d+)$/gm)]
  .reduce((sum, [, count]) => sum + Number(count), 0);

// A session of everything a user does: the mouse, a finger, the keys and
// every control, with the timer running in between.
async function useEverything(page) {
  const cdp = await page.context().newCDPSession(page);
  const run = (ms) => page.clock.runFor(ms);
  const at = async (x, y) => Object.values(await viewPoint(page, x, y));

  await page.mouse.move(...await at(100, 60));
  await page.mouse.down();
  await run(20);
  await page.mouse.move(...await at(140, 90));
  await run(7);
  await page.mouse.move(...await at(200, 120));
  await page.mouse.up();
  await run(50);

  const finger = await viewPoint(page, 400, 300);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [finger]});
  await run(10);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove',
    touchPoints: [{x: finger.x - 20, y: finger.y + 15}]});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await run(30);

  await page.locator('#view').focus();
  await page.keyboard.press('Shift+ArrowLeft');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.down(' ');
  await run(9);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.up(' ');
  await run(40);

  await page.locator('#strength-up').click();
  await page.locator('#strength').press('PageDown');
  await page.locator('#damping-down').click();
  await run(25);
  await page.getByLabel('einfarbiger Grund').check();
  await page.getByLabel('Spalt').check();
  await run(60);
  await page.getByRole('button', {name: 'Zurücksetzen'}).click();
  await page.mouse.click(...await at(256, 400));
  await run(35);
}

test('a session of mouse, finger, keys and controls is a scenario that the runner and play() replay byte for byte', async (t) => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true, hasTouch: true});
  try {
    await useEverything(page);
    const session = await snapshot(page);
    assertSameBytes(await viewPixels(page), session.frame, 'the view against snapshot()');
    for (const word of ['press', 'move', 'release', 'strength', 'damping', 'background plain',
      'obstacle slit', 'reset', 'step']) {
      assert.match(session.scenario, new RegExp(`^${word}`, 'm'), `the scenario holds ${word}`);
    }
    assert.equal(ticksOf(session.scenario), await page.evaluate(() => window.kieselteich.ticks),
      'the scenario\'s steps are the ticks run');

    if (noCli) {
      t.diagnostic(`not compared with the runner: ${noCli}`);
    } else {
      await assertRunnerGives(site.folder, 'session', session.scenario, session, 'the runner');
    }
    // Played, the scenario becomes the session again, word for word.
    assertSameState(await played(page, session.scenario), session, 'play()');
    const replayed = await snapshot(page);
    assert.equal(replayed.scenario, session.scenario, 'the played session\'s scenario');
    assertSameState(replayed, session, 'snapshot() after play()');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('"Anhalten" and pause() stop the timer, "Schritt" and step() run exactly one tick each, "Weiter" runs it again', async () => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    const ticks = () => page.evaluate(() => window.kieselteich.ticks);
    const pauseButton = page.locator('#pause');
    await page.evaluate(() => window.kieselteich.drop(128, 128));
    await page.clock.runFor(30);

    await pauseButton.click();
    assert.equal(await pauseButton.innerText(), 'Weiter');
    assert.equal(await page.evaluate(() => window.kieselteich.paused), true);
    const standing = await ticks();
    const still = await viewPixels(page);
    // A drop lands while the timer stands, and shows at the next step.
    await page.mouse.click(...Object.values(await viewPoint(page, 60, 60)));
    await page.clock.runFor(1000);
    assert.equal(await ticks(), standing, 'ticks while paused');
    assertSameBytes(await viewPixels(page), still, 'the view while paused');

    for (const [steps, step] of [
      [1, () => page.getByRole('button', {name: 'Schritt'}).click()],
      [5, () => page.getByRole('button', {name: 'Schritt'}).click()],
      [3, () => page.evaluate(() => window.kieselteich.step())],
    ]) {
      const before = await snapshot(page);
      for (let i = 0; i < steps; ++i) await step();
      await page.clock.runFor(500);
      const after = await snapshot(page);
      assert.equal(ticksOf(after.scenario) - ticksOf(before.scenario), steps, `${steps} steps`);
      assertSameState(await played(page, `${before.scenario}step ${steps}\n`), after, `${steps} steps`);
      assertSameBytes(await viewPixels(page), after.frame, `the view after ${steps} steps`);
    }
    assert.equal(await ticks(), standing + 9);

    await pauseButton.click();
    assert.equal(await pauseButton.innerText(), 'Anhalten');
    await page.clock.runFor(100);
    assert.ok(await ticks() > standing + 9, 'the timer runs again');

    // step() while the timer runs stops it first; pause() and resume() as the button.
    await page.evaluate(() => window.kieselteich.step());
    assert.equal(await page.evaluate(() => window.kieselteich.paused), true);
    assert.equal(await pauseButton.innerText(), 'Weiter');
    await page.evaluate(() => window.kieselteich.resume());
    assert.equal(await pauseButton.innerText(), 'Anhalten');
    await page.evaluate(() => window.kieselteich.pause());
    const paused = await ticks();
    await page.clock.runFor(200);
    assert.equal(await ticks(), paused);
  } finally {
    await context.close();
  }
});

test('gif() writes what kieselteich-cli --gif writes for the same scenario and options, byte for byte', {skip: noCli}, async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    const rain = await readFile(path.join(rootFolder, 'examples/rain.txt'), 'utf8');
    const drag = 'background plain\nobstacle square\npress 40 300\nstep 3\nmove 90 330\nstep 4\n' +
      'release\ndamping 0\ndrop 200 60 -300\nstep 30\nsave-frame ignored.png\nstep 2\n';
    const cases = [
      {name: 'rain', scenario: rain, options: {every: 5, fps: 20}, args: ['--every', '5', '--fps', '20']},
      {name: 'drag', scenario: drag, options: {}, args: []},
      {name: 'drag-slow', scenario: drag, options: {every: 4, fps: 0.3}, args: ['--every', '4', '--fps', '0.3']},
      {name: 'drag-from', scenario: drag, options: {every: 7, fps: 50, from: 12},
       args: ['--every', '7', '--fps', '50', '--gif-from', '12']},
    ];
    for (const {name, scenario, options, args} of cases) {
      await assertGifAsRunner(page, site.folder, name, scenario, options, args);
    }

    // The runner's limits and errors; none of them touches the page's session.
    const before = await snapshot(page);
    const refused = [
      ['step 5', {every: 0}, 'RangeError', /^every wants a number from 1 to 1000000000, not 0$/],
      ['step 5', {every: 2.5}, 'RangeError', /^every wants a number from 1 to/],
      ['step 5', {every: '2'}, 'TypeError', /^every must be a number/],
      ['step 5', {fps: 0.001}, 'RangeError', /^fps wants a number from 0.01 to 50, not 0.001$/],
      ['step 5', {fps: 51}, 'RangeError', /^fps wants a number/],
      ['step 5', {fps: NaN}, 'RangeError', /^fps wants a number/],
      ['step 5', {from: 0}, 'RangeError', /^from wants a number/],
      ['step 6', {every: 7}, 'Error', /^the GIF would get no frame: the scenario has 6 ticks, fewer than every 7$/],
      ['step 5', {from: 6}, 'Error', /^the GIF would get no frame: from 6 is past the scenario's 5 ticks$/],
      ['step 13', {every: 7, from: 8}, 'Error',
       /^the GIF would get no frame: no tick from 8 to the scenario's last, 13, is a multiple of every 7$/],
      ['step 3\nfrobnicate', {}, 'Error', /^Zeile 2: \S/],
    ];
    for (const [scenario, options, type, message] of refused) {
      const what = `${JSON.stringify(scenario)} with ${JSON.stringify(options)}`;
      const result = await pageGif(page, scenario, options);
      assert.equal(result.type, type, what);
      assert.match(result.error, message, what);
    }
    const bad = await pageGif(page, 'step 3\nfrobnicate', {});
    assert.equal(bad.runnerMessage, await cliMessage(site.folder, 'bad-gif', 'step 3\nfrobnicate'));
    const after = await snapshot(page);
    assert.equal(after.scenario, before.scenario);
    assertSameState(after, before, 'the session after gif()');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// Downloads what clicking `name`'s button gives.
async function downloaded(page, name) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', {name}).click(),
  ]);
  return {name: download.suggestedFilename(), bytes: await readFile(await download.path())};
}

test('the buttons save the session, the picture and a recorded stretch as the runner writes them', {skip: noCli}, async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    assert.equal(await page.locator('#save-gif').isVisible(), false, 'no GIF before a recording');
    await page.mouse.click(...Object.values(await viewPoint(page, 300, 200)));
    await page.clock.runFor(40);
    await page.getByRole('button', {name: 'Aufnahme beginnen'}).click();
    const start = await snapshot(page);
    await page.mouse.click(...Object.values(await viewPoint(page, 100, 400)));
    await page.clock.runFor(90);
    await page.getByRole('button', {name: 'Aufnahme beenden'}).click();
    const end = await snapshot(page);
    // The timer runs on; the GIF holds the stretch recorded.
    await page.getByLabel('Quadrathindernis').check();
    await page.clock.runFor(30);
    const now = await snapshot(page);

    const text = await downloaded(page, 'Szenario speichern');
    assert.equal(text.bytes.toString('utf8'), now.scenario);
    const picture = await downloaded(page, 'Bild speichern');
    assert.match(picture.name, /\.png$/);
    const png = decodePng(picture.bytes);
    assert.deepEqual([png.width, png.height], [256, 256]);
    assertSameBytes(png.rgb, now.frame, 'the picture saved');
    assertSameBytes(png.rgb, (await runCli(site.folder, 'saved', text.bytes.toString('utf8'))).frame,
      'the picture against the runner\'s save-frame');

    const gif = await downloaded(page, 'GIF speichern');
    assert.match(gif.name, /\.gif$/);
    const from = ticksOf(start.scenario) + 1;
    assertSameBytes(new Uint8Array(gif.bytes), await cliGif(site.folder, 'recorded', end.scenario,
      ['--every', '7', '--fps', '50', '--gif-from', String(from)]), 'the recorded stretch');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('"Link kopieren" makes a link that reproduces the session in a new page', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {
    clock: true, hasTouch: true, permissions: ['clipboard-read', 'clipboard-write'],
  });
  try {
    await useEverything(page);
    await page.getByRole('button', {name: 'Link kopieren'}).click();
    await page.getByRole('status').getByText('Der Link ist kopiert.').waitFor();
    const session = await snapshot(page);
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(link.startsWith(`${site.url}#s=`), link);
    assert.match(link.slice(link.indexOf('#s=') + 3), /^[A-Za-z0-9_-]+$/);
    // The format: base64url of the scenario's raw DEFLATE.
    const packed = Buffer.from(link.slice(link.indexOf('#s=') + 3), 'base64url');
    assert.equal(zlib.inflateRawSync(packed).toString('utf8'), session.scenario);

    const other = await openPage(site.browser, link, {clock: true});
    try {
      await other.page.locator('kiesel-teich:not([aria-busy])').waitFor();
      const opened = await snapshot(other.page);
      // The new page's timer may have run on before its clock stood still.
      const later = ticksOf(opened.scenario) - ticksOf(session.scenario);
      assert.ok(later >= 0, `${later} ticks`);
      const endsInStep = /step (\d+)\n$/;
      let ranOn = session.scenario;
      if (later > 0 && endsInStep.test(ranOn)) {
        ranOn = ranOn.replace(endsInStep, (line, count) => `step ${Number(count) + later}\n`);
      } else if (later > 0) {
        ranOn += `step ${later}\n`;
      }
      assert.equal(opened.scenario, ranOn, 'the linked page\'s session');
      assertSameBytes(await viewPixels(other.page), opened.frame, 'the linked page\'s view');
      assert.deepEqual(other.errors, []);
      if (later === 0) assertSameState(opened, session, 'the linked page');
      assertSameState(opened, await played(page, ranOn), 'the linked page');
    } finally {
      await other.context.close();
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a link of a long session holds its state: short, and it opens as that session', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {
    clock: true, permissions: ['clipboard-read', 'clipboard-write'],
  });
  try {
    await page.evaluate(async () => {
      // Drops far off the pond, in a pattern deflate cannot shrink much,
      // and more ticks than a session saved as what was done in it has.
      let seed = 1;
      const next = () => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed;
      };
      const lines = Array.from({length: 200000}, () => `drop ${next()} ${-next()} ${next() % 1000}`);
      await window.kieselteich.play(`${lines.join('\n')}\ndrop 128 128 90\nstep 3500\n`);
    });
    await page.getByRole('button', {name: 'Link kopieren'}).click();
    await page.getByRole('status').getByText('Der Link ist kopiert.').waitFor();
    const session = await snapshot(page);
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(link.length < 100_000, `${link.length} characters`);
    const saved = zlib.inflateRawSync(Buffer.from(link.slice(link.indexOf('#s=') + 3), 'base64url'))
      .toString('utf8');
    assert.match(saved, /^state [A-Za-z0-9_-]+\n$/);

    const other = await openPage(site.browser, link, {clock: true});
    try {
      await other.page.locator('kiesel-teich:not([aria-busy])').waitFor();
      const opened = await snapshot(other.page);
      // The new page's timer may have run on before its clock stood still.
      const later = ticksOf(opened.scenario);
      assert.equal(opened.scenario, later > 0 ? `${saved}step ${later}\n` : saved);
      assert.deepEqual(other.errors, []);
      if (later === 0) assertSameState(opened, session, 'the linked page');
      assertSameState(opened, await played(page, opened.scenario), 'the linked page');
    } finally {
      await other.context.close();
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// A scenario packed into a link's fragment, as the page packs it.
const linkHash = (text) => `#s=${zlib.deflateRawSync(Buffer.from(text)).toString('base64url')}`;

test('a damaged link, a bad file and one too long say why in German and change nothing', async (t) => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    await page.mouse.click(...Object.values(await viewPoint(page, 200, 200)));
    await page.clock.runFor(60);
    const before = await snapshot(page);
    const opening = 'Das Szenario kann nicht geöffnet werden: ';
    const damaged = 'Der Link ist beschädigt.';
    const valid = linkHash('drop 5 5\nstep 3\n');
    const tooLong = '\n'.repeat((16 << 20) + 5);
    const cases = [
      {what: 'a link of other characters', hash: '#s=ab$c', message: damaged},
      {what: 'a link of one character too many', hash: '#s=abcde', message: damaged},
      {what: 'a link not of DEFLATE', hash: `#s=${Buffer.from('step 1\n').toString('base64url')}`,
       message: damaged},
      {what: 'a link cut short', hash: valid.slice(0, -4), message: damaged},
      {what: 'a link to a bad line', hash: linkHash('step 2\nstrength 51\n'), bad: 'step 2\nstrength 51\n'},
      {what: 'a link too long', hash: linkHash(tooLong), bad: tooLong},
      {what: 'a file with a bad line', file: 'drop 1 2\n\nobstacle round\n'},
      {what: 'a file too long', file: tooLong},
      {what: 'a file dropped with a bad line', file: 'step 1\r\nstep x', dropped: true},
    ];
    for (const {what, hash, file, dropped, bad = file, message} of cases) {
      await page.evaluate(() => {
        document.getElementById('scenario-message').textContent = '';
      });
      if (hash) {
        await page.evaluate((fragment) => {
          location.hash = fragment;
        }, hash);
      } else if (dropped) {
        await page.evaluate((text) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([text], 'dropped.txt', {type: 'text/plain'}));
          document.getElementById('about').dispatchEvent(
            new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: transfer}));
        }, file);
      } else {
        await page.locator('#open-file').setInputFiles({
          name: 'bad.txt', mimeType: 'text/plain', buffer: Buffer.from(file),
        });
      }
      await page.waitForFunction(() => document.getElementById('scenario-message').textContent !== '');
      const shown = await page.locator('#scenario-message').innerText();
      if (message) {
        assert.equal(shown, message, what);
      } else {
        assert.ok(shown.startsWith(opening), `${what}: ${shown}`);
        // In German, naming the line the runner names.
        const said = shown.slice(opening.length);
        assert.match(said, /^Zeile \d+: \S/, what);
        if (noCli) {
          t.diagnostic(`not compared with the runner: ${noCli}`);
        } else {
          const runner = await cliMessage(site.folder, 'bad-open', bad);
          assert.equal(said.match(/^Zeile (\d+):/)[1], runner.match(/^(\d+):/)[1], what);
        }
      }
      const after = await snapshot(page);
      assert.equal(after.scenario, before.scenario, what);
      assertSameState(after, before, what);
    }

    // A good link then opens, and its message goes.
    await page.evaluate((fragment) => {
      location.hash = fragment;
    }, valid);
    await page.waitForFunction(() => document.getElementById('pond').scenario.includes('drop 5 5'));
    assert.equal(await page.locator('#scenario-message').innerText(), '');
    assertSameState(await snapshot(page), await played(page, 'drop 5 5\nstep 3\n'), 'a good link');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
