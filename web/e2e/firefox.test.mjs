// The page in a second engine: Debian's Firefox ESR, headless, driven over
// WebDriver BiDi by puppeteer-core (which downloads no browser). play()
// against the desktop runner with both modules, the pointer and the
// controls reaching the water as a scenario says, the session's snapshot()
// and gif() against the runner, walls drawn and a picture loaded against
// the runner, and the service worker's
// copy of the site offline. Build the site first
// (scripts/web.sh --build); the comparisons with the runner need
// build/cli/kieselteich-cli.
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {mkdtemp, readdir, readFile, rm, writeFile} from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import puppeteer from 'puppeteer-core';

import {
  cliGif, noCli, pageGif, rootFolder, runCli, serve, siteFolder, snapshot,
} from './harness.mjs';

const firefoxPath = process.env.FIREFOX ?? '/usr/bin/firefox-esr';

let server;
let browser;
let folder;

before(async () => {
  assert.ok(existsSync(path.join(siteFolder, 'index.html')),
    `no site in ${siteFolder}: bash scripts/web.sh --build`);
  assert.ok(existsSync(firefoxPath), `no Firefox at ${firefoxPath}: bash scripts/setup-debian.sh --web-tests`);
  server = await serve();
  browser = await puppeteer.launch({browser: 'firefox', executablePath: firefoxPath, headless: true});
  folder = await mkdtemp(path.join(os.tmpdir(), 'kieselteich-firefox-'));
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (folder) await rm(folder, {recursive: true, force: true});
});

// Lets the test hold the page's animation frames, and with them the timer's
// ticks: what the test does while they are held reaches the water between
// the same two ticks, as the lines of a scenario do.
function framesToHold() {
  const ask = window.requestAnimationFrame.bind(window);
  let held = null;
  window.requestAnimationFrame = (callback) => {
    if (held === null) return ask(callback);
    held.push(callback);
    return 0;
  };
  // Resolves once the frames asked for before have run.
  window.holdFrames = () => {
    held ??= [];
    return new Promise((resolve) => ask(() => ask(resolve)));
  };
  window.letFramesRun = () => {
    for (const callback of held ?? []) ask(callback);
    held = null;
  };
}

// Opens `url` in a new private window, with the console's errors and the
// page's uncaught exceptions collected in `errors`; waits until the page runs.
async function openPage(url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument(framesToHold);
  await page.goto(url);
  await page.evaluate(() => window.kieselteich.ready);
  return {context, page, errors};
}

// The view's pixels as RGB bytes, and the ticks run, at one moment.
async function viewNow(page) {
  const {ticks, encoded} = await page.evaluate(() => {
    const canvas = document.getElementById('view');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return {ticks: window.kieselteich.ticks, encoded: btoa(text)};
  });
  return {ticks, view: new Uint8Array(Buffer.from(encoded, 'base64'))};
}

// play(scenario)'s frame and fields, or its error's message as {error}.
async function playOnPage(page, scenario) {
  const result = await page.evaluate(async (text) => {
    const encode = (bytes) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
    try {
      const {frame, fields} = await window.kieselteich.play(text);
      return {frame: encode(frame), fields: encode(fields)};
    } catch (error) {
      return {error: error.message};
    }
  }, scenario);
  if (result.error !== undefined) return result;
  return {
    frame: new Uint8Array(Buffer.from(result.frame, 'base64')),
    fields: new Uint8Array(Buffer.from(result.fields, 'base64')),
  };
}

// Fails naming the first byte where two byte arrays differ.
function assertSameBytes(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: sizes`);
  const first = actual.findIndex((byte, i) => byte !== expected[i]);
  assert.equal(first, -1, `${what}: byte ${first} is ${actual[first]}, expected ${expected[first]}`);
}

// Where the centre of view pixel (x, y) (of 512 x 512) is on the page; with
// `whole`, a point on whole CSS pixels inside it, as Firefox gives fingers.
async function viewPoint(page, x, y, {whole = false} = {}) {
  const box = await (await page.$('#view')).boundingBox();
  const [scaleX, scaleY] = [box.width / 512, box.height / 512];
  if (whole) return {x: Math.ceil(box.x + x * scaleX), y: Math.ceil(box.y + y * scaleY)};
  return {x: box.x + (x + 0.5) * scaleX, y: box.y + (y + 0.5) * scaleY};
}

// Runs `act` with the frames held, lets the timer run until it has ticked,
// then checks that the view shows what `scenario` followed by the ticks that
// ran gives.
async function assertActedAs(page, act, scenario, what) {
  await page.evaluate(() => window.holdFrames());
  const start = (await viewNow(page)).ticks;
  await act();
  await page.evaluate(() => window.letFramesRun());
  await page.waitForFunction((ticks) => window.kieselteich.ticks > ticks, {}, start);
  await page.evaluate(() => window.holdFrames());
  const {ticks, view} = await viewNow(page);
  await page.evaluate(() => window.letFramesRun());
  const expected = await playOnPage(page, `${scenario}\nstep ${ticks - start}`);
  assert.equal(expected.error, undefined, `${what}: ${expected.error}`);
  assertSameBytes(view, expected.frame, what);
}

// --- play() --------------------------------------------------------------------------

async function scenarios() {
  const examples = (await readdir(path.join(rootFolder, 'examples'))).filter((name) => name.endsWith('.txt'));
  return [
    ...await Promise.all(examples.map(async (name) => ({
      name, text: await readFile(path.join(rootFolder, 'examples', name), 'utf8'),
    }))),
    {name: 'edges', text: [
      'background plain', 'obstacle slit', 'damping 5', 'strength 9',
      'press 40 300', 'move 60 310', 'move 500 -20', 'release', 'step 37',
      'background textured', 'press -7 600', 'step 20', 'damping 0', 'strength 50',
      'drop 128 128 -40', 'drop 5 250 100', 'obstacle square', 'step 3',
    ].join('\n')},
  ];
}

for (const [kernels, query] of [['simd128', ''], ['plain', '?kernels=plain']]) {
  test(`Firefox: play() gives what kieselteich-cli writes, byte for byte (${kernels} kernels)`,
       {skip: noCli}, async () => {
    const {context, page, errors} = await openPage(server.url + query);
    try {
      assert.equal(await page.evaluate(() => window.kieselteich.kernels), kernels);
      for (const {name, text} of await scenarios()) {
        const played = await playOnPage(page, text);
        assert.equal(played.error, undefined, `${name}: ${played.error}`);
        const cli = await runCli(folder, `${name}-${kernels}`, text);
        assertSameBytes(played.frame, cli.frame, `${name}: the frame`);
        assertSameBytes(played.fields, cli.fields, `${name}: the fields`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

// --- Input -----------------------------------------------------------------------------

test('Firefox: the mouse and a finger drop and draw where they are, and the controls reach the water', async () => {
  const {context, page, errors} = await openPage(server.url);
  try {
    const mouseAt = async (x, y) => {
      const point = await viewPoint(page, x, y);
      await page.mouse.move(point.x, point.y);
    };
    const cases = [
      {what: 'a click', scenario: 'press 100 60\nrelease', act: async () => {
        await mouseAt(300, 40);
        await mouseAt(100, 60);
        await page.mouse.down();
        await page.mouse.up();
      }},
      {what: 'a drag with the right button', scenario: 'press 200 300\nmove 240 320\nmove 300 310\nrelease',
       act: async () => {
         await mouseAt(200, 300);
         await page.mouse.down({button: 'right'});
         await mouseAt(240, 320);
         await mouseAt(300, 310);
         await page.mouse.up({button: 'right'});
         await mouseAt(10, 10);
       }},
      {what: 'a finger', scenario: 'press 400 100\nmove 420 130\nrelease', act: async () => {
        const start = await viewPoint(page, 400, 100, {whole: true});
        const end = await viewPoint(page, 420, 130, {whole: true});
        const touch = await page.touchscreen.touchStart(start.x, start.y);
        await touch.move(end.x, end.y);
        await touch.end();
      }},
      {what: 'the controls, then a click',
       scenario: 'background plain\nobstacle square\nstrength 22\ndamping 1\npress 60 450\nrelease',
       act: async () => {
         await page.click('#plain');
         await (await page.$('input[name="obstacle"][value="1"]')).click();
         await page.click('::-p-aria(Stärke erhöhen)');
         await page.click('::-p-aria(Stärke erhöhen)');
         await page.focus('::-p-aria([name="Dämpfung"][role="spinbutton"])');
         await page.keyboard.press('ArrowDown');
         await mouseAt(60, 450);
         await page.mouse.down();
         await page.mouse.up();
       }},
    ];
    for (const {what, scenario, act} of cases) {
      await page.evaluate(() => window.kieselteich.reset());
      await assertActedAs(page, act, scenario, what);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// Firefox restores the ticks of a page loaded again from its own memory of
// the form; the pond starts afresh, so the controls must show the pond's.
test('Firefox: after a reload the controls show what the pond holds, whatever Firefox restores', async () => {
  const {context, page, errors} = await openPage(server.url);
  try {
    await page.click('#plain');
    await page.click('#obstacle-slit input');
    await page.reload();
    await page.evaluate(() => window.kieselteich.ready);
    const controls = await page.evaluate(() => ({
      plain: document.getElementById('plain').checked,
      obstacle: document.querySelector('input[name="obstacle"]:checked')?.parentElement.id,
    }));
    // The water is calm: after a tick the view shows the background and the
    // obstacle the controls show, and stays so.
    await page.waitForFunction(() => window.kieselteich.ticks > 0);
    const {view} = await viewNow(page);
    const expected = await playOnPage(page, `background ${controls.plain ? 'plain' : 'textured'}\n` +
      `obstacle ${controls.obstacle?.replace('obstacle-', '')}\nstep 1`);
    assert.equal(expected.error, undefined, expected.error);
    assertSameBytes(view, expected.frame, `the view under ${JSON.stringify(controls)}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// --- The session ----------------------------------------------------------------------

test('Firefox: snapshot() holds what kieselteich-cli gives for its scenario, and gif() writes the runner\'s GIF',
     {skip: noCli}, async () => {
  const {context, page, errors} = await openPage(server.url);
  try {
    const point = await viewPoint(page, 150, 220);
    await page.mouse.click(point.x, point.y);
    await page.click('#plain');
    await page.evaluate(() => window.kieselteich.drop(200, 40));
    await page.waitForFunction(() => window.kieselteich.ticks > 40);
    await page.evaluate(() => window.holdFrames());
    const session = await snapshot(page);
    await page.evaluate(() => window.letFramesRun());
    assert.match(session.scenario, /^press 150 220\n(step \d+\n)?release\n(step \d+\n)?background plain\n/m);
    const cli = await runCli(folder, 'session', session.scenario);
    assertSameBytes(session.frame, cli.frame, 'the frame');
    assertSameBytes(session.fields, cli.fields, 'the fields');

    const rain = await readFile(path.join(rootFolder, 'examples/rain.txt'), 'utf8');
    for (const [name, scenario, options, args] of [
      ['rain', rain, {every: 5, fps: 20}, ['--every', '5', '--fps', '20']],
      ['session', session.scenario, {every: 7, from: 9}, ['--every', '7', '--gif-from', '9']],
    ]) {
      const {gif, error} = await pageGif(page, scenario, options);
      assert.equal(error, undefined, `${name}: ${error}`);
      assertSameBytes(gif, await cliGif(folder, `gif-${name}`, scenario, args), `${name}: the GIF`);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('Firefox: walls drawn with the mouse and a picture of Firefox\'s own encoding replay in the runner byte for byte',
     {skip: noCli}, async () => {
  const {context, page, errors} = await openPage(server.url);
  try {
    await page.click('#draw-walls');
    const drag = async (points, button) => {
      const first = await viewPoint(page, ...points[0]);
      await page.mouse.move(first.x, first.y);
      await page.mouse.down({button});
      for (const point of points.slice(1)) {
        const at = await viewPoint(page, ...point);
        await page.mouse.move(at.x, at.y, {steps: 4});
      }
      await page.mouse.up({button});
    };
    await drag([[100, 100], [400, 120], [380, 400]], 'left');
    await drag([[390, 250], [360, 260]], 'right');
    await page.click('#draw-walls');
    const loaded = await page.evaluate(async () => {
      const canvas = document.createElement('canvas');
      [canvas.width, canvas.height] = [301, 199];
      const context2d = canvas.getContext('2d');
      const gradient = context2d.createLinearGradient(0, 0, 301, 199);
      gradient.addColorStop(0, '#123456');
      gradient.addColorStop(1, '#fedcba');
      context2d.fillStyle = gradient;
      context2d.fillRect(0, 0, 301, 199);
      const png = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      await window.kieselteich.picture(new Uint8Array(await png.arrayBuffer()), 'firefox.png');
      const bytes = new Uint8Array(await png.arrayBuffer());
      return btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
    });
    const point = await viewPoint(page, 250, 250);
    await page.mouse.click(point.x, point.y);
    await page.waitForFunction(() => window.kieselteich.ticks > 40);
    await page.evaluate(() => window.holdFrames());
    const session = await snapshot(page);
    await page.evaluate(() => window.letFramesRun());
    assert.match(session.scenario, /^obstacle walls\nwall /m);
    assert.match(session.scenario, /^unwall /m);
    assert.match(session.scenario, /^picture firefox\.png$/m);
    await writeFile(path.join(folder, 'firefox.png'), Buffer.from(loaded, 'base64'));
    const cli = await runCli(folder, 'walls', session.scenario);
    assertSameBytes(session.frame, cli.frame, 'the frame');
    assertSameBytes(session.fields, cli.fields, 'the fields');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// --- Offline ----------------------------------------------------------------------------

test('Firefox: the page works offline after its first visit, whatever the query', async () => {
  const own = await serve();
  const {context, page, errors} = await openPage(own.url);
  try {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const start = (await playOnPage(page, '')).frame;
    await own.close();
    for (const query of ['', '?kernels=plain', '?utm_source=offline']) {
      await page.goto(own.url + query);
      await page.evaluate(() => window.kieselteich.ready);
      assert.equal(await page.evaluate(() => window.kieselteich.kernels),
                   query === '?kernels=plain' ? 'plain' : 'simd128');
      assertSameBytes((await viewNow(page)).view, start, `offline${query}`);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await own.close();
  }
});
