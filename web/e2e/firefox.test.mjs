// The page in a second engine: Debian's Firefox ESR, headless, driven over
// WebDriver BiDi by puppeteer-core (which downloads no browser). play()
// against the desktop runner with both modules, the pointer and the
// controls reaching the water as a scenario says, the session's snapshot()
// and gif() against the runner, walls drawn and a picture loaded against
// the runner, the service worker's copy of the site offline, and the page
// bounded against long and untrusted input (bounded.mjs's cases). Build the site first
// (scripts/web.sh --build); the comparisons with the runner need
// build/cli/kieselteich-cli.
import assert from 'node:assert/strict';
import {readdir, readFile, writeFile} from 'node:fs/promises';
import path from 'node:path';
import {after, test} from 'node:test';

import puppeteer from 'puppeteer-core';

import {
  assertGifAsRunner, assertPlaysAsRunner, assertRunnerGives, assertSameBytes, noCli, played, snapshot,
  viewCellsInPage, viewPoint,
} from './assertions.mjs';
import {boundedCases} from './bounded.mjs';
import {elementCases, sharedConsumer} from './element.mjs';
import {firefoxPath, openFirefoxPage, rootFolder, serve, useSite} from './fixture.mjs';

const site = useSite({browser: 'firefox', folder: 'firefox'});

// Opens `url` in a new private window of the site's Firefox.
const openPage = (url) => openFirefoxPage(site.browser, url);

// The view's pixels as RGB bytes, and the ticks run, at one moment.
async function viewNow(page) {
  const {ticks, encoded} = await page.evaluate(viewCellsInPage, 'pond');
  return {ticks, view: new Uint8Array(Buffer.from(encoded, 'base64'))};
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
  const expected = await played(page, `${scenario}\nstep ${ticks - start}`);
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
    const {context, page, errors} = await openPage(site.url + query);
    try {
      assert.equal(await page.evaluate(() => window.kieselteich.kernels), kernels);
      for (const {name, text} of await scenarios()) {
        await assertPlaysAsRunner(page, site.folder, `${name}-${kernels}`, text);
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

// --- Input -----------------------------------------------------------------------------

test('Firefox: the mouse and a finger drop and draw where they are, and the controls reach the water', async () => {
  const {context, page, errors} = await openPage(site.url);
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
         await (await page.$('input[name="obstacle"][value="square"]')).click();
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
  const {context, page, errors} = await openPage(site.url);
  try {
    await page.click('#plain');
    await page.click('#obstacle-slit input');
    await page.click('#tool-walls input');
    await page.reload();
    await page.evaluate(() => window.kieselteich.ready);
    const controls = await page.evaluate(() => ({
      plain: document.getElementById('plain').checked,
      obstacle: document.querySelector('input[name="obstacle"]:checked')?.parentElement.id,
      tool: document.querySelector('input[name="tool"]:checked')?.value,
    }));
    // The first tap drops a pebble: no tool comes back from the last visit.
    assert.equal(controls.tool, 'drops');
    // The water is calm: after a tick the view shows the background and the
    // obstacle the controls show, and stays so.
    await page.waitForFunction(() => window.kieselteich.ticks > 0);
    const {view} = await viewNow(page);
    const expected = await played(page, `background ${controls.plain ? 'plain' : 'textured'}\n` +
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
  const {context, page, errors} = await openPage(site.url);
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
    await assertRunnerGives(site.folder, 'session', session.scenario, session, 'the session');

    const rain = await readFile(path.join(rootFolder, 'examples/rain.txt'), 'utf8');
    for (const [name, scenario, options, args] of [
      ['rain', rain, {every: 5, fps: 20}, ['--every', '5', '--fps', '20']],
      ['session', session.scenario, {every: 7, from: 9}, ['--every', '7', '--gif-from', '9']],
    ]) {
      await assertGifAsRunner(page, site.folder, name, scenario, options, args);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('Firefox: walls drawn with the mouse and a picture of Firefox\'s own encoding replay in the runner byte for byte',
     {skip: noCli}, async () => {
  const {context, page, errors} = await openPage(site.url);
  try {
    await page.click('#tool-walls input');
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
    await page.click('#tool-drops input');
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
    await writeFile(path.join(site.folder, 'firefox.png'), Buffer.from(loaded, 'base64'));
    await assertRunnerGives(site.folder, 'walls', session.scenario, session, 'the walls');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('Firefox: the tank\'s sources placed and dragged by the mouse and the keys, and its controls, replay in the runner byte for byte',
     {skip: noCli}, async () => {
  const {context, page, errors} = await openPage(site.url);
  try {
    await page.click('#tank-heading');
    await page.waitForSelector('#tool-sources');
    await page.click('#tool-sources input');
    const drag = async (points) => {
      const first = await viewPoint(page, ...points[0]);
      await page.mouse.move(first.x, first.y);
      await page.mouse.down();
      for (const point of points.slice(1)) {
        const at = await viewPoint(page, ...point);
        await page.mouse.move(at.x, at.y, {steps: 4});
      }
      await page.mouse.up();
    };
    await drag([[100, 200], [140, 220]]);
    await drag([[300, 300], [330, 280]]);
    await drag([[142, 222], [180, 250]]);
    await page.evaluate(() => document.getElementById('pond').focus());
    await page.keyboard.press('ArrowUp');
    await page.keyboard.down(' ');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.up(' ');
    await page.select('#tank-edges', 'open');
    await page.click('::-p-aria(Periode erhöhen)');
    const sources = await page.evaluate(() => document.getElementById('pond').tank.sources);
    assert.equal(sources.length, 3, 'two by the mouse, one by the keys');
    for (const source of [{x: 90, y: 125}, {x: 165, y: 140}]) {
      assert.ok(sources.some(({x, y}) => x === source.x && y === source.y), `dragged by the mouse to ${source.x}, ${source.y}`);
    }
    await page.waitForFunction(() => window.kieselteich.ticks > 40);
    await page.evaluate(() => window.holdFrames());
    const session = await snapshot(page);
    await page.evaluate(() => window.letFramesRun());
    assert.match(session.scenario, /^edges open$/m);
    assert.match(session.scenario, /^source 90 125 21 30$/m);
    await assertRunnerGives(site.folder, 'tank', session.scenario, session, 'the tank');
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
    const start = (await played(page, '')).frame;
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

for (const [name, run] of boundedCases) {
  test(`Firefox: ${name}`, async () => {
    const {context, page, errors} = await openPage(site.url);
    try {
      await run({page, url: site.url, open: openPage});
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

// --- <kiesel-teich> on a consumer's page ------------------------------------------------

// A second Firefox whose reader asks for reduced motion, made when first needed.
let stillFirefox = null;

after(() => stillFirefox?.close());

// A page of the consumer's in a new private window, as element.mjs's cases ask.
async function openConsumerPage(url, {reducedMotion = false} = {}) {
  if (reducedMotion) {
    stillFirefox ??= await puppeteer.launch({browser: 'firefox', executablePath: firefoxPath, headless: true,
      extraPrefsFirefox: {'ui.prefersReducedMotion': 1}});
  }
  const context = await (reducedMotion ? stillFirefox : site.browser).createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  return {page, errors, close: () => context.close()};
}

const theConsumer = sharedConsumer(openConsumerPage);

for (const [name, run] of elementCases) {
  test(`Firefox: ${name}`, {timeout: 300_000}, async () =>
    run({browser: 'firefox', open: openConsumerPage, consumer: await theConsumer()}));
}
