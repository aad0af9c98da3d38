// Walls drawn and pictures of one's own on the page, in headless Chromium:
// what the pointer and the keys draw is recorded as `wall` and `unwall`
// lines that the desktop runner and play() replay byte for byte; a PNG or
// JPEG loaded on the page gives the runner's bytes for `picture FILE`;
// files that cannot be pictures are refused in German and change nothing.
// Build the site first (scripts/web.sh --build); the comparisons with the
// runner need build/cli/kieselteich-cli.
import assert from 'node:assert/strict';
import {writeFile} from 'node:fs/promises';
import path from 'node:path';
import {test} from 'node:test';
import zlib from 'node:zlib';

import {
  assertRunnerGives, assertSameBytes, assertSameState, noCli, played, snapshot, viewPixels, viewPoint,
} from './assertions.mjs';
import {openPage, useSite} from './fixture.mjs';

const site = useSite({folder: 'walls'});

// kieselteich.picture(file, name): undefined, or the message it rejected with.
function givePicture(page, file, name) {
  return page.evaluate(async ([encoded, pictureName]) => {
    const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
    try {
      await window.kieselteich.picture(bytes.buffer, ...(pictureName ? [pictureName] : []));
      return undefined;
    } catch (error) {
      return error.message;
    }
  }, [Buffer.from(file).toString('base64'), name]);
}

const run = (page, ms) => page.clock.runFor(ms);

// Where the centre of view position (x, y) (0 to 511) is on the page, as [x, y].
const viewPlace = async (page, x, y) => Object.values(await viewPoint(page, x, y));

// Drops a file of `bytes` named `name` onto the view.
function dropOnView(page, bytes, name) {
  return page.evaluate(([encoded, fileName]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0))], fileName));
    document.getElementById('pond').dispatchEvent(
      new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: transfer}));
  }, [Buffer.from(bytes).toString('base64'), name]);
}

// A picture the browser encodes as `type` ('image/png' or 'image/jpeg'),
// `width` x `height`, of stripes and noise that any resampling error shows.
async function makePicture(page, type, width, height) {
  const encoded = await page.evaluate(async ([kind, w, h]) => {
    const canvas = new OffscreenCanvas(w, h);
    const context = canvas.getContext('2d');
    const pixels = context.createImageData(w, h);
    let seed = 12345;
    for (let i = 0; i < pixels.data.length; i += 4) {
      const x = (i / 4) % w;
      const y = Math.floor(i / 4 / w);
      seed = (seed * 1103515245 + 12345) >>> 0;
      pixels.data[i] = (x * 7) & 0xff;
      pixels.data[i + 1] = (y * 5 + (seed >>> 24)) & 0xff;
      pixels.data[i + 2] = ((x ^ y) * 3) & 0xff;
      pixels.data[i + 3] = 255;
    }
    context.putImageData(pixels, 0, 0);
    const blob = await canvas.convertToBlob({type: kind, quality: 0.9});
    const bytes = new Uint8Array(await blob.arrayBuffer());
    return btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
  }, [type, width, height]);
  return Buffer.from(encoded, 'base64');
}

// A PNG of `width` x `height` pixels as far as its header says; no data.
function pngHeader(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  const chunk = Buffer.concat([Buffer.from('IHDR'), header]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(chunk), 0);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    Buffer.from([0, 0, 0, 13]), chunk, crc]);
}

test('walls drawn with the mouse and the keys are wall and unwall lines that the runner and play() replay byte for byte', async (t) => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    const tick = (ms) => run(page, ms);
    const drag = async (points, options) => {
      await page.mouse.move(...await viewPlace(page, ...points[0]));
      await page.mouse.down(options);
      for (const point of points.slice(1)) {
        await page.mouse.move(...await viewPlace(page, ...point), {steps: 3});
        await tick(7);
      }
      await page.mouse.up(options);
    };

    await page.mouse.click(...await viewPlace(page, 256, 256));
    await tick(30);
    await page.getByLabel('Wände', {exact: true}).check();
    // A cavity: a ring open at its right, drawn in one stroke.
    await drag([[300, 120], [160, 120], [120, 256], [160, 392], [300, 392]]);
    assert.equal(await page.getByLabel('eigene Wände').isChecked(), true, 'drawing ticks "eigene Wände"');
    const drawn = (await snapshot(page)).scenario;
    assert.doesNotMatch(drawn, /^press 30\d/m, 'drawing drops nothing');
    // The right button erases; so does Shift with the left.
    await drag([[100, 250], [140, 262]], {button: 'right'});
    await page.keyboard.down('Shift');
    await drag([[300, 392], [260, 392]]);
    await page.keyboard.up('Shift');
    // The keys: Space draws at the cursor, Shift+Space erases there.
    await page.locator('#view').focus();
    await page.keyboard.press('Shift+ArrowLeft');
    await page.keyboard.down(' ');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.up(' ');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.down('Shift');
    await page.keyboard.down(' ');
    await page.keyboard.up(' ');
    await page.keyboard.up('Shift');
    await tick(20);

    await page.getByLabel('Tropfen').check();
    await page.mouse.click(...await viewPlace(page, 220, 256));
    await tick(80);
    const session = await snapshot(page);
    const lines = session.scenario.split('\n');
    for (const line of [/^obstacle walls$/, /^wall /, /^unwall /]) {
      assert.ok(lines.some((each) => line.test(each)), `the scenario holds ${line}`);
    }
    assert.equal(lines.filter((line) => line.startsWith('press ')).length, 2, 'the two clicks alone press');
    // Each way of drawing and erasing left its lines where it was: a line
    // `word X0 Y0 X1 Y1` covering the cell.
    const covers = (word, [x, y]) => lines.some((line) => {
      const [kind, ...corners] = line.split(' ');
      const [x0, y0, x1, y1] = corners.map(Number);
      return kind === word && Math.min(x0, x1) <= x && x <= Math.max(x0, x1) &&
        Math.min(y0, y1) <= y && y <= Math.max(y0, y1);
    });
    for (const [what, word, cell] of [
      ['the left button', 'wall', [80, 60]],
      ['the right button', 'unwall', [60, 128]],
      ['Shift with the left button', 'unwall', [140, 196]],
      ['Space', 'wall', [112, 130]],
      ['Shift+Space', 'unwall', [112, 129]],
    ]) {
      assert.ok(covers(word, cell), `${what}: ${word} at ${cell}`);
    }
    assertSameBytes(await viewPixels(page), session.frame, 'the view against snapshot()');

    if (noCli) {
      t.diagnostic(`not compared with the runner: ${noCli}`);
    } else {
      await assertRunnerGives(site.folder, 'drawn', session.scenario, session, 'the runner');
    }
    assertSameState(await played(page, session.scenario), session, 'play()');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a PNG or JPEG loaded on the page gives the bytes of the runner\'s picture FILE, and play() finds it by its name', async (t) => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    const cases = [
      {name: 'stripes.png', type: 'image/png', width: 300, height: 200, load: 'api'},
      {name: 'noise.jpg', type: 'image/jpeg', width: 333, height: 517, load: 'chooser'},
      {name: 'gross.png', type: 'image/png', width: 512, height: 512, load: 'drop'},
    ];
    for (const {name, type, width, height, load} of cases) {
      const what = `${name} (${load})`;
      const file = await makePicture(page, type, width, height);
      await page.evaluate(() => window.kieselteich.drop(128, 100));
      await run(page, 20);
      if (load === 'api') {
        assert.equal(await givePicture(page, file, name), undefined, what);
      } else if (load === 'chooser') {
        await page.locator('#load-picture-file').setInputFiles({name, mimeType: type, buffer: file});
      } else {
        await dropOnView(page, file, name);
      }
      await page.waitForFunction((fileName) =>
        document.getElementById('pond').scenario.includes(`picture ${fileName}\n`), name);
      await run(page, 40);
      const session = await snapshot(page);
      assert.equal(await page.locator('#background-message').innerText(), '', what);
      if (noCli) {
        t.diagnostic(`not compared with the runner: ${noCli}`);
      } else {
        await writeFile(path.join(site.folder, name), file);
        await assertRunnerGives(site.folder, 'picture', session.scenario, session, `${what}: the runner`);
      }
      assertSameState(await played(page, session.scenario), session, `${what}: play()`);
    }
    // A scenario dropped onto the view still opens as a scenario.
    await dropOnView(page, Buffer.from('drop 9 9\nstep 3\n'), 'szenario.png');
    await page.waitForFunction(() => document.getElementById('pond').scenario.includes('drop 9 9\nstep 3\n'));
    // The built-in texture again, and a picture no one loaded here.
    const texture = await played(page, 'drop 9 9\npicture texture\nstep 3\n');
    assertSameState(texture, await played(page, 'drop 9 9\nstep 3\n'), 'picture texture');
    assert.deepEqual(await played(page, 'step 1\npicture fremd.png\n'),
      {error: 'Zeile 2: Bild „fremd.png“ ist hier nicht geladen',
        runnerMessage: '2: Bild „fremd.png“ ist hier nicht geladen', type: 'Error'});
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('files that cannot be pictures are refused in German, naming them, and change nothing', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    await page.evaluate(() => window.kieselteich.drop(100, 100));
    await run(page, 30);
    const good = await makePicture(page, 'image/png', 64, 64);
    const before = await snapshot(page);
    const cases = [
      {what: 'an empty file', file: Buffer.alloc(0), words: 'ist leer'},
      {what: 'a scenario', file: Buffer.from('drop 1 1\n'), words: 'ist kein PNG- oder JPEG-Bild'},
      {what: 'a PNG cut short', file: good.subarray(0, good.length >> 1), words: 'ist beschädigt'},
      {what: 'a PNG of 10000 x 5001 pixels', file: pngHeader(10000, 5001),
       words: 'ist zu groß (10000 × 5001 Bildpunkte, höchstens 50 Megapixel)'},
    ];
    for (const {what, file, words} of cases) {
      assert.equal(await givePicture(page, file), `Das Bild „bild“ ${words}`, `${what}: picture()`);
      await page.locator('#load-picture-file').setInputFiles({
        name: 'urlaub.png', mimeType: 'image/png', buffer: file,
      });
      await page.getByRole('status').getByText(`Das Bild „urlaub.png“ ${words}`).waitFor();
      const after = await snapshot(page);
      assert.equal(after.scenario, before.scenario, what);
      assertSameState(after, before, what);
    }
    await assert.rejects(page.evaluate(() => window.kieselteich.picture('bild.png')), /ArrayBuffer/);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a link of a session with a picture of its own says that it holds all but the picture', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {
    clock: true, permissions: ['clipboard-read', 'clipboard-write'],
  });
  try {
    const copyLink = page.getByRole('button', {name: 'Link kopieren'});
    await copyLink.click();
    await page.getByRole('status').getByText('Der Link ist kopiert.', {exact: true}).waitFor();
    assert.equal(await givePicture(page, await makePicture(page, 'image/jpeg', 40, 30)), undefined);
    await copyLink.click();
    await page.getByRole('status')
      .getByText('Der Link ist kopiert. Der Link enthält alles außer dem eigenen Bild.', {exact: true}).waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
