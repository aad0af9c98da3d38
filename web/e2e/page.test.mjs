// The page end to end in headless Chromium: what it shows, how it takes the
// mouse, fingers and controls, its timer, play() against the desktop runner,
// offline use and a phone's screen. Build the site first (scripts/web.sh
// --build); the comparisons with the runner need build/cli/kieselteich-cli.
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {test} from 'node:test';

import {
  assertActedAs, assertPlaysAsRunner, assertSamePicture, cliError, cliMessage, decodePng, noCli,
  played, runCli, viewBox, viewPixels, viewPoint,
} from './assertions.mjs';
import {openPage, rootFolder, serve, useSite} from './fixture.mjs';

const plainColour = [26, 201, 220];

const site = useSite({folder: 'page'});

async function ticksRun(page) {
  return page.evaluate(() => window.kieselteich.ticks);
}

// --- What the page shows ---------------------------------------------------------

test('the page loads in German, with the window\'s texts and start values, and no console error', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url);
  try {
    assert.equal(await page.title(), 'Kieselteich');
    assert.equal(await page.getAttribute('html', 'lang'), 'de');
    assert.equal(await page.evaluate(() => window.kieselteich.kernels), 'simd128');
    const texts = await page.evaluate(() => ({
      headings: [...document.querySelectorAll('#controls h2, #controls summary')].map((h) => h.innerText),
      strength: document.getElementById('strength-label').textContent,
      damping: document.getElementById('damping-label').textContent,
      plain: document.getElementById('plain-box').innerText.trim(),
      picture: document.getElementById('load-picture').innerText,
      tools: [...document.querySelectorAll('#tools > label')].map((l) => l.innerText.trim()),
      obstacles: [...document.querySelectorAll('#obstacles > label')].map((l) => l.innerText.trim()),
      hint: document.getElementById('hint').innerText,
      reset: document.getElementById('reset').innerText,
      font: getComputedStyle(document.body).fontSize,
    }));
    assert.deepEqual(texts, {
      headings: ['Werkzeug', 'Wellen', 'Hindernis', 'Hintergrund', 'Szenario', 'Aufnahme', 'Wellenwanne', 'Hilfe'],
      strength: 'Stärke',
      damping: 'Dämpfung',
      plain: 'einfarbiger Grund',
      picture: 'Bild laden …',
      tools: ['Tropfen', 'Wände', 'Radieren'],
      obstacles: ['kein Hindernis', 'Quadrathindernis', 'Spalt', 'eigene Wände'],
      hint: 'Mit einem Mausklick\neine Welle auslösen.',
      reset: 'Zurücksetzen',
      font: '16px',
    });
    assert.equal(await page.getByRole('spinbutton', {name: 'Stärke'}).getAttribute('aria-valuenow'), '20');
    assert.equal(await page.getByRole('spinbutton', {name: 'Dämpfung'}).getAttribute('aria-valuenow'), '2');
    assert.equal(await page.getByLabel('einfarbiger Grund').isChecked(), false);
    assert.equal(await page.getByLabel('kein Hindernis').isChecked(), true);
    assert.equal(await page.getByLabel('Tropfen').isChecked(), true);
    // Buttons that save at once say so without "…"; those that ask for a file keep it.
    for (const [name, label] of [['save-scenario', 'Szenario speichern'], ['save-picture', 'Bild speichern'],
      ['open', 'Szenario öffnen …'], ['load-picture', 'Bild laden …']]) {
      assert.equal(await page.locator(`#${name}`).innerText(), label, name);
    }

    // On a laptop's screen at 100 %, the view is the window's 512 x 512, and
    // the controls stand right of it.
    const view = await viewBox(page);
    assert.deepEqual([view.width, view.height], [512, 512]);
    for (const control of ['#strength-label', '#plain-box', '#tools']) {
      const box = await page.locator(control).boundingBox();
      assert.ok(box.x >= view.x + view.width, `${control} right of the view`);
    }

    // The icon and the manifest are there to fetch.
    const fetched = await page.evaluate(async () => {
      const icon = await fetch(document.querySelector('link[rel="icon"]').href);
      const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
      const sizes = await Promise.all(manifest.icons.map(async ({src, sizes}) => {
        const image = await createImageBitmap(await (await fetch(src)).blob());
        return [sizes, `${image.width}x${image.height}`];
      }));
      return {icon: [icon.status, icon.headers.get('content-type')], name: manifest.name, sizes};
    });
    assert.deepEqual(fetched.icon, [200, 'image/png']);
    assert.equal(fetched.name, 'Kieselteich');
    for (const [declared, real] of fetched.sizes) assert.equal(real, declared);
    assert.ok(fetched.sizes.some(([size]) => size === '512x512'), 'a large icon for installing');

    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// A browser without WebAssembly SIMD, as far as the page can tell.
function withoutSimd() {
  const validate = WebAssembly.validate;
  WebAssembly.validate = (bytes) => {
    const code = new Uint8Array(bytes.buffer ?? bytes);
    return code.some((byte, i) => byte === 0xfd && i > 8) ? false : validate(bytes);
  };
}

// A browser without WebAssembly's exceptions, as far as the page can tell.
function withoutExceptions() {
  const validate = WebAssembly.validate;
  WebAssembly.validate = (bytes) => {
    const code = new Uint8Array(bytes.buffer ?? bytes);
    return code.some((byte, i) => byte === 0x06 && code[i + 1] === 0x40 && code[i + 2] === 0x19)
      ? false : validate(bytes);
  };
}

for (const [kernels, query, init, what] of [
  ['simd128', '', undefined, ''],
  ['plain', '?kernels=plain', undefined, ', asked for'],
  ['plain', '', withoutSimd, ', in a browser without SIMD'],
  ['plain', '', withoutExceptions, ', in a browser without WebAssembly\'s exceptions'],
]) {
  test(`at start the view shows the textured picture exactly (${kernels} kernels${what})`, async (t) => {
    const {context, page, errors} = await openPage(site.browser, site.url + query, {clock: true, init});
    try {
      assert.equal(await page.evaluate(() => window.kieselteich.kernels), kernels);
      const view = await viewPixels(page);
      assertSamePicture(view, (await played(page, '')).frame, 'the view against play("")');
      if (noCli) {
        t.diagnostic(`not compared with the runner: ${noCli}`);
      } else {
        assertSamePicture(view, (await runCli(site.folder, 'start', '')).frame, 'the view against the runner');
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

// --- Loading ---------------------------------------------------------------------

// The page's controls that show and take input now, and those that do not,
// by id.
async function controlStates(page) {
  const states = await page.evaluate(() => [
    ...document.querySelectorAll('input, button, select, [role="spinbutton"]')]
    .filter((control) => control.checkVisibility()).map((control) => [
    control.id || control.value,
    !control.disabled && control.getAttribute('aria-disabled') !== 'true']));
  const named = (enabled) => states.filter(([, state]) => state === enabled).map(([id]) => id);
  return {enabled: named(true), disabled: named(false)};
}

// Opens the page with the module's .wasm held back until release() is
// called, without waiting for the page to run; with the page's clock.
async function openHeldBack(options = {}) {
  const context = await site.browser.newContext(options);
  const page = await context.newPage();
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  await page.route('**/*.wasm', async (route) => {
    await released;
    await route.continue();
  });
  await page.clock.install();
  await page.goto(site.url, {waitUntil: 'domcontentloaded'});
  return {context, page, release};
}

// The buttons that stay disabled while the session has nothing to undo,
// no wall and no picture of its own.
const nothingToDo = ['undo', 'redo', 'clear-walls', 'remove-picture'];

test('while the module loads the page shows its words and a loading state over the pond, its controls take nothing, and a click on the view is kept', async () => {
  const {context, page, release} = await openHeldBack();
  try {
    await page.locator('kiesel-teich').getByRole('status').getByText('Kieselteich wird geladen').waitFor();
    // The words are there before the core: the table comes with the scripts.
    assert.equal(await page.locator('#strength-label').innerText(), 'Stärke');
    assert.equal(await page.locator('#pause').innerText(), 'Anhalten');
    const loading = await controlStates(page);
    assert.deepEqual(loading.enabled, [], 'controls that take input while loading');

    const box = await viewBox(page);
    const at = [box.x + 0.3 * box.width, box.y + 0.6 * box.height];
    await page.mouse.click(...at);
    release();
    await page.evaluate(() => window.kieselteich.ready);
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));

    assert.equal(await page.locator('kiesel-teich').getByRole('status').count(), 0, 'the loading state is gone');
    const running = await controlStates(page);
    assert.deepEqual(running.disabled.sort(), [...nothingToDo].sort(), 'controls that take no input');
    for (const control of [...loading.disabled.filter((id) => !nothingToDo.includes(id)), 'plain', 'none',
      'square', 'slit', 'walls', 'drops', 'erase', 'reset', 'pause']) {
      assert.ok(running.enabled.includes(control), `${control} takes input`);
    }
    // Where the click landed on the view as it then stood.
    const cell = [Math.floor((at[0] - box.x) * 512 / box.width),
                  Math.floor((at[1] - box.y) * 512 / box.height)];
    await page.clock.runFor(50);
    const shown = await viewPixels(page);
    const ticks = await ticksRun(page);
    assert.ok(ticks > 0, 'the timer runs');
    const expected = await played(page, `press ${cell.join(' ')}\nrelease\nstep ${ticks}`);
    assertSamePicture(shown, expected.frame, 'the click made while loading');
  } finally {
    await context.close();
  }
});

test('a page that cannot run says so in German, with no developer text, and its controls stay disabled', async () => {
  const cases = [
    {what: 'the module missing', route: (route) => route.fulfill({status: 404, body: 'not found'}),
     message: /^Kieselteich konnte nicht geladen werden\. Bitte die Verbindung prüfen/},
    {what: 'a damaged module', route: (route) => route.fulfill({
      status: 200, contentType: 'application/wasm', body: Buffer.from('\0asm garbage')}),
     message: /^Kieselteich konnte nicht geladen werden\./},
    {what: 'a browser without WebAssembly', init: () => { delete window.WebAssembly; },
     message: /^Dieser Browser kann kein WebAssembly ausführen/},
  ];
  for (const {what, route, init, message} of cases) {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    try {
      if (route) await page.route('**/*.wasm', route);
      if (init) await page.addInitScript(init);
      await page.goto(site.url);
      const outcome = await page.evaluate(() => window.kieselteich.ready.then(() => 'ran', () => 'failed'));
      assert.equal(outcome, 'failed', what);
      const alert = page.getByRole('alert');
      assert.equal(await alert.isVisible(), true, what);
      const text = await alert.innerText();
      assert.match(text, message, what);
      assert.doesNotMatch(text, /Abort|wasm|ASSERTIONS|Error|undefined|HTTP/, what);
      // Over the pond, the same words, and no progress left.
      const over = page.locator('kiesel-teich').getByRole('status');
      assert.match(await over.innerText(), message, `${what}: over the pond`);
      assert.equal(await page.locator('kiesel-teich .loading progress').isVisible(), false, `${what}: no progress left`);
      const {enabled, disabled} = await controlStates(page);
      assert.deepEqual(enabled, [], `${what}: controls that take input`);
      assert.ok(disabled.includes('plain') && disabled.includes('reset'), `${what}: ${disabled}`);
    } finally {
      await context.close();
    }
  }
});

test('each of the picture\'s pixels shows as an exact square block at device pixel ratios 1 and 2', async () => {
  for (const ratio of [1, 2]) {
    const {context, page} = await openPage(site.browser, site.url,
      {clock: true, deviceScaleFactor: ratio, viewport: {width: 1024, height: 700}});
    try {
      // Over the plain colour, so that the square's edges test the blocks' borders.
      await page.getByLabel('Quadrathindernis').check();
      await page.clock.runFor(50);
      const picture = await viewPixels(page);
      const box = await viewBox(page);
      const shot = decodePng(await page.screenshot({clip: box, scale: 'device'}));
      // The largest whole block that fits the screen's height (700 px): 2
      // device pixels at ratio 1 (the window's), 5 at 2.
      const block = {1: 2, 2: 5}[ratio];
      assert.deepEqual([shot.width, shot.height], [256 * block, 256 * block]);
      for (let y = 0; y < shot.height; ++y) {
        for (let x = 0; x < shot.width; ++x) {
          const s = 3 * (x + shot.width * y);
          const p = 3 * (Math.floor(x / block) + 256 * Math.floor(y / block));
          if (shot.rgb[s] !== picture[p] || shot.rgb[s + 1] !== picture[p + 1] ||
              shot.rgb[s + 2] !== picture[p + 2]) {
            assert.fail(`ratio ${ratio}: screen pixel (${x}, ${y}) is not picture pixel ` +
                        `(${Math.floor(x / block)}, ${Math.floor(y / block)})`);
          }
        }
      }
    } finally {
      await context.close();
    }
  }
});

// --- Input -------------------------------------------------------------------------

test('a press with any button, a pen or a finger drops where it lands, and moves while pressed draw a trail', async () => {
  const withMouse = (button) => async (page) => {
    // A move with no button held drops nothing.
    await page.mouse.move(...Object.values(await viewPoint(page, 300, 40)));
    await page.mouse.move(...Object.values(await viewPoint(page, 100, 60)));
    await page.mouse.down({button});
    await page.mouse.move(...Object.values(await viewPoint(page, 140, 80)));
    await page.mouse.move(...Object.values(await viewPoint(page, 180, 100)));
    await page.mouse.up({button});
    await page.mouse.move(...Object.values(await viewPoint(page, 400, 400)));
  };
  const withPen = async (page) => {
    const cdp = await page.context().newCDPSession(page);
    const pen = async (type, x, y) => {
      const point = await viewPoint(page, x, y);
      await cdp.send('Input.dispatchMouseEvent', {
        type, x: point.x, y: point.y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1,
        clickCount: 1, pointerType: 'pen',
      });
    };
    await pen('mousePressed', 250, 480);
    await pen('mouseMoved', 260, 470);
    await pen('mouseReleased', 260, 470);
  };
  // Two fingers, each with its own trail; the water is free again only
  // when both have lifted.
  const withFingers = async (page) => {
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y, id]) => ({x, y, id})),
    });
    const at = async (x, y, id) => {
      const point = await viewPoint(page, x, y);
      return [point.x, point.y, id];
    };
    await touch('touchStart', [await at(60, 300, 1)]);
    await touch('touchStart', [await at(60, 300, 1), await at(400, 300, 2)]);
    // A mouse passing over the view meanwhile is not down: it draws nothing.
    const mouse = await viewPoint(page, 200, 150);
    await page.mouse.move(mouse.x, mouse.y);
    await page.mouse.move(mouse.x + 30, mouse.y + 40);
    await touch('touchMove', [await at(80, 320, 1), await at(400, 300, 2)]);
    await touch('touchMove', [await at(80, 320, 1), await at(420, 280, 2)]);
    // The first finger lifts (a touchEnd names the points that end); the
    // second still draws.
    await touch('touchEnd', [await at(80, 320, 1)]);
    await touch('touchMove', [await at(440, 260, 2)]);
    await touch('touchEnd', [await at(440, 260, 2)]);
  };
  const cases = [
    {what: 'the left mouse button', act: withMouse('left'), options: {},
     scenario: 'press 100 60\nmove 140 80\nmove 180 100\nrelease'},
    {what: 'the right mouse button', act: withMouse('right'), options: {},
     scenario: 'press 100 60\nmove 140 80\nmove 180 100\nrelease'},
    {what: 'a pen', act: withPen, options: {}, scenario: 'press 250 480\nmove 260 470\nrelease'},
    {what: 'two fingers', act: withFingers, options: {hasTouch: true},
     scenario: 'press 60 300\npress 400 300\nmove 80 320\nmove 420 280\nmove 440 260\nrelease'},
  ];
  for (const {what, act, options, scenario} of cases) {
    const {context, page, errors} = await openPage(site.browser, site.url, {clock: true, ...options});
    try {
      await assertActedAs(page, () => act(page), scenario, what);
      assert.deepEqual(errors, [], what);
    } finally {
      await context.close();
    }
  }
});

test('a click on the centre of view pixel (2x, 2y) lands on cell (x, y) at any size, border and fit', async () => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    const cases = [
      {css: '', x: 37, y: 201},
      {css: 'width: 300px; height: 300px', x: 200, y: 11},
      {css: 'width: 700px; height: 700px; border: 7px solid red; padding: 3px 5px 9px 11px', x: 255, y: 0},
      {css: 'width: 333px; height: 333px; border: 2.5px solid red', fit: 'contain', x: 0, y: 255},
      {css: 'width: 600px; height: 333px', fit: 'cover', position: 'left bottom', x: 30, y: 250},
    ];
    for (const {css, fit, position, x, y} of cases) {
      // The element fits its view when the browser next lays the page out,
      // which a loaded machine may put off: the click waits for an observer
      // made after the element's, whose turn comes after its.
      await page.evaluate(([style, fit, position]) => new Promise((resolve) => {
        const pond = document.getElementById('pond');
        pond.style.cssText = style;
        if (fit) pond.fit = fit;
        if (position) pond.position = position;
        window.kieselteich.reset();
        const observer = new ResizeObserver(() => {
          observer.disconnect();
          resolve();
        });
        observer.observe(pond);
      }), [css, fit, position]);
      await page.clock.runFor(20);
      const point = await viewPoint(page, 2 * x, 2 * y);
      await assertActedAs(page, () => page.mouse.click(point.x, point.y),
                          `press ${2 * x} ${2 * y}\nrelease`, `the element styled "${css}", ${fit}`);
    }
  } finally {
    await context.close();
  }
});

test('a pointer that moves with no button down has lost its release: the drag ends there', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    const cdp = await context.newCDPSession(page);
    const mouse = async (type, x, y, buttons) => {
      const point = await viewPoint(page, x, y);
      await cdp.send('Input.dispatchMouseEvent', {
        type, x: point.x, y: point.y, button: buttons ? 'left' : 'none', buttons, clickCount: 1,
      });
    };
    await assertActedAs(page, async () => {
      await mouse('mousePressed', 100, 100, 1);
      await mouse('mouseMoved', 140, 120, 1);
      // The release went elsewhere: the button is up when the pointer next moves.
      await mouse('mouseMoved', 300, 300, 0);
      await mouse('mouseMoved', 400, 200, 0);
    }, 'press 100 100\nmove 140 120\nrelease', 'a missed release');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('drop() takes whole numbers only, and the amplitude of a click when it is left out', async () => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    // The arguments as JavaScript, since not all of them cross to the page as values.
    const cases = [
      ['"", ""', 'TypeError'], ['null, null', 'TypeError'], ['true, false', 'TypeError'],
      ['10n, 10n', 'TypeError'], ['"10", 10', 'TypeError'], ['10, 10, null', 'TypeError'],
      ['10, {}', 'TypeError'], ['10', 'TypeError'], ['new Number(3), 4', 'TypeError'],
      ['NaN, 1', 'RangeError'], ['1.5, 2', 'RangeError'], ['Infinity, 0', 'RangeError'],
      ['2 ** 31, 0', 'RangeError'], ['0, -(2 ** 31) - 1', 'RangeError'], ['10, 10, 0.5', 'RangeError'],
    ];
    const calm = await viewPixels(page);
    for (const [args, type] of cases) {
      const thrown = await page.evaluate((source) => {
        try {
          window.kieselteich.drop(...new Function(`return [${source}];`)());
        } catch (error) {
          return error.constructor.name;
        }
        return 'nothing';
      }, args);
      assert.equal(thrown, type, `drop(${args})`);
    }
    await page.clock.runFor(100);
    assertSamePicture(await viewPixels(page), calm, 'no drop fell');

    await assertActedAs(page, () => page.evaluate(() => {
      window.kieselteich.drop(10, 10);
      window.kieselteich.drop(200, 30, undefined);
      window.kieselteich.drop(-5, 300, -40);
      window.kieselteich.drop(2 ** 31 - 1, -(2 ** 31), 2 ** 31 - 1);
    }), 'drop 10 10\ndrop 200 30\ndrop -5 300 -40\ndrop 2147483647 -2147483648 2147483647',
    'drops of whole numbers');
  } finally {
    await context.close();
  }
});

test('the view offers no context menu', async () => {
  const {context, page} = await openPage(site.browser, site.url);
  try {
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      return !document.getElementById('pond').shadowRoot.getElementById('view').dispatchEvent(event);
    });
    assert.equal(prevented, true);
    assert.equal(await page.evaluate(() => getComputedStyle(
      document.getElementById('pond').shadowRoot.getElementById('view')).touchAction), 'none');
  } finally {
    await context.close();
  }
});

// --- Controls ------------------------------------------------------------------------

test('"einfarbiger Grund" shows the plain colour after "Zurücksetzen"', async () => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    await page.evaluate(() => window.kieselteich.drop(128, 128));
    await page.clock.runFor(100);
    await page.getByLabel('einfarbiger Grund').check();
    // The box shows the background at once, the waves over it from the next tick.
    await page.clock.runFor(20);
    const waves = await viewPixels(page);
    await page.getByRole('button', {name: 'Zurücksetzen'}).click();
    const calm = await viewPixels(page);
    const plain = (picture) => picture.every((byte, i) => byte === plainColour[i % 3]);
    assert.equal(plain(waves), false, 'the waves show over the plain colour');
    assert.equal(plain(calm), true, 'calm water shows the plain colour alone');
  } finally {
    await context.close();
  }
});

test('"Quadrathindernis" stands white with a black edge over the water', async () => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    await page.getByLabel('einfarbiger Grund').check();
    await page.getByLabel('Quadrathindernis').check();
    await page.clock.runFor(50);
    const view = await viewPixels(page);
    const expected = new Uint8Array(view.length);
    for (let y = 0; y < 256; ++y) {
      for (let x = 0; x < 256; ++x) {
        const inside = x >= 100 && x <= 155 && y >= 100 && y <= 155;
        const edge = inside && (x === 100 || x === 155 || y === 100 || y === 155);
        expected.set(edge ? [0, 0, 0] : inside ? [255, 255, 255] : plainColour, 3 * (x + 256 * y));
      }
    }
    assertSamePicture(view, expected, 'the square');
  } finally {
    await context.close();
  }
});

test('the spin editors step by exactly one by their buttons and arrow keys, take no typing, and stay within their ranges', async () => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    for (const {name, minimum, maximum, start} of [
      {name: 'Stärke', minimum: 1, maximum: 50, start: 20},
      {name: 'Dämpfung', minimum: 0, maximum: 100, start: 2},
    ]) {
      const spin = page.getByRole('spinbutton', {name});
      const value = async () => {
        const [now, text] = await spin.evaluate((e) => [e.getAttribute('aria-valuenow'), e.textContent]);
        assert.equal(text, now, `${name} shows its value`);
        return Number(now);
      };
      assert.deepEqual([await spin.getAttribute('aria-valuemin'), await spin.getAttribute('aria-valuemax')],
                       [String(minimum), String(maximum)]);
      assert.equal(await value(), start);
      const steps = [
        [() => page.getByRole('button', {name: `${name} erhöhen`}).click(), start + 1],
        [() => page.getByRole('button', {name: `${name} verringern`}).click({clickCount: 2}), start - 1],
        [() => spin.press('ArrowUp'), start],
        [() => spin.press('Control+ArrowUp'), start + 1],
        [() => spin.press('Shift+ArrowDown'), start],
        [() => spin.pressSequentially('7'), start],
        [() => spin.press('PageUp'), Math.min(maximum, start + 10)],
        [() => spin.press('PageDown'), start],
        [async () => { for (let i = 0; i < start - minimum + 3; ++i) await spin.press('ArrowDown'); }, minimum],
        [() => page.getByRole('button', {name: `${name} verringern`}).click(), minimum],
        [async () => { for (let i = 0; i < maximum - minimum + 3; ++i) await spin.press('ArrowUp'); }, maximum],
        [() => page.getByRole('button', {name: `${name} erhöhen`}).click(), maximum],
      ];
      for (const [step, expected] of steps) {
        await step();
        assert.equal(await value(), expected, `${name}: ${step}`);
      }
    }
    // The water takes both values: a click now drops as the runner does at 50 and 100.
    const point = await viewPoint(page, 256, 256);
    await assertActedAs(page, () => page.mouse.click(point.x, point.y),
                        'strength 50\ndamping 100\npress 256 256\nrelease', 'at strength 50, damping 100');
  } finally {
    await context.close();
  }
});

test('after Back the controls show what the pond holds, whatever the browser restores', async () => {
  const {context, page} = await openPage(site.browser, site.url);
  try {
    await page.getByLabel('einfarbiger Grund').check();
    await page.getByLabel('Spalt').check();
    await page.goto(`${site.url}manifest.json`);
    await page.goBack();
    await page.evaluate(() => window.kieselteich.ready);
    const controls = await page.evaluate(() => ({
      plain: document.getElementById('plain').checked,
      obstacle: document.querySelector('input[name="obstacle"]:checked').parentElement.id,
    }));
    // The water is calm: after a tick the view shows the background and the
    // obstacle the controls show, and stays so.
    await page.waitForFunction(() => window.kieselteich.ticks > 0);
    const view = await viewPixels(page);
    const expected = await played(page, `background ${controls.plain ? 'plain' : 'textured'}\n` +
      `obstacle ${controls.obstacle.replace('obstacle-', '')}\nstep 1`);
    assertSamePicture(view, expected.frame, `the view under ${JSON.stringify(controls)}`);
  } finally {
    await context.close();
  }
});

// --- The timer ---------------------------------------------------------------------

test('the timer ticks every 3 ms of running frames, and drops the ticks of a long pause', async () => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    // Waves that never die down, so that the timer never sleeps.
    await played(page, 'damping 0\ndrop 128 128\ndrop 30 200');
    const start = await ticksRun(page);
    await page.clock.runFor(3000);
    const running = (await ticksRun(page)) - start;
    // Within a frame's worth of ticks of 1,000.
    assert.ok(running >= 990 && running <= 1000, `${running} ticks in 3 s`);
    const before = await ticksRun(page);
    await page.clock.fastForward(10000);
    await page.clock.runFor(20);
    const late = (await ticksRun(page)) - before;
    assert.ok(late > 0 && late <= 25, `${late} ticks after a 10 s pause`);
  } finally {
    await context.close();
  }
});

test('calm water runs no tick and asks for no frame until something happens', async () => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    // Counts the frames the page asks for from now on.
    await page.evaluate(() => {
      const ask = window.requestAnimationFrame;
      window.framesAsked = 0;
      window.requestAnimationFrame = (callback) => {
        ++window.framesAsked;
        return ask(callback);
      };
    });
    const framesAsked = () => page.evaluate(() => window.framesAsked);
    // Asserts that the page goes to sleep within a second and then stays
    // asleep; returns the ticks run by then.
    const assertSleeps = async (what) => {
      await page.clock.runFor(1000);
      const [ticks, frames] = [await ticksRun(page), await framesAsked()];
      await page.clock.runFor(5000);
      assert.equal(await ticksRun(page), ticks, `${what}: ticks while calm`);
      assert.equal(await framesAsked(), frames, `${what}: frames asked while calm`);
      return ticks;
    };
    const calm = await viewPixels(page);
    let ticks = await assertSleeps('at start');

    // A drop wakes the timer; the waves run until "Zurücksetzen" calms them.
    await page.evaluate(() => window.kieselteich.drop(128, 128));
    await page.clock.runFor(100);
    assert.ok((await ticksRun(page)) > ticks, 'a drop wakes the timer');
    assert.notDeepEqual(await viewPixels(page), calm, 'the waves show');
    await page.getByRole('button', {name: 'Zurücksetzen'}).click();
    ticks = await assertSleeps('after "Zurücksetzen"');
    assertSamePicture(await viewPixels(page), calm, 'calm again');

    // A control wakes it too: the square shows at the next tick, then it sleeps.
    await page.getByLabel('Quadrathindernis').check();
    ticks = await assertSleeps('after "Quadrathindernis"');
    assert.notDeepEqual(await viewPixels(page), calm, 'the square shows');

    // And the pointer: a click drops where it lands.
    const point = await viewPoint(page, 100, 100);
    await page.mouse.click(point.x, point.y);
    await page.clock.runFor(100);
    assert.ok((await ticksRun(page)) > ticks, 'a click wakes the timer');
  } finally {
    await context.close();
  }
});

// --- play() ---------------------------------------------------------------------------

const scenarios = [
  ...['square', 'slit', 'rain'].map((name) => ({name, file: `examples/${name}.txt`})),
  {name: 'drag', text: [
    'background plain', 'obstacle slit', 'damping 5', 'strength 9',
    'press 40 300', 'move 60 310', 'move 500 -20', 'release', 'move 10 10', 'step 37',
    'background textured', 'step 5', 'press -7 600', 'step 20', 'damping 0', 'strength 50',
    'drop 128 128 -40', 'drop 5 250 100', 'obstacle square', 'step 3',
  ].join('\n')},
  {name: 'reset', text: 'drop 30 30\nstep 10\nbackground plain\nreset\nobstacle slit\nstep 2\nsave-frame x.png'},
];

for (const [kernels, query] of [['simd128', ''], ['plain', '?kernels=plain']]) {
  test(`play() gives what kieselteich-cli writes for the same scenario, byte for byte (${kernels} kernels)`,
       {skip: noCli}, async () => {
    const {context, page, errors} = await openPage(site.browser, site.url + query, {clock: true});
    try {
      for (const {name, file, text} of scenarios) {
        const scenario = text ?? await readFile(path.join(rootFolder, file), 'utf8');
        const cli = await assertPlaysAsRunner(page, site.folder, `${name}-${kernels}`, scenario);
        // The page then shows that state, with the controls as the scenario left them.
        assertSamePicture(await viewPixels(page), cli.frame, `${name}: the view after play()`);
      }
      const controls = await page.evaluate(() => ({
        strength: document.getElementById('strength').getAttribute('aria-valuenow'),
        damping: document.getElementById('damping').getAttribute('aria-valuenow'),
        plain: document.getElementById('plain').checked,
        obstacle: document.querySelector('input[name="obstacle"]:checked').value,
      }));
      assert.deepEqual(controls, {strength: '20', damping: '2', plain: true, obstacle: 'slit'});
      // And runs on: the timer goes on from the played state.
      await played(page, 'drop 128 128\nstep 1');
      const ticks = await ticksRun(page);
      await page.clock.runFor(100);
      assert.ok((await ticksRun(page)) > ticks);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

test('a bad scenario rejects with its line in German and the runner\'s message beside it, and changes nothing', async (t) => {
  const {context, page} = await openPage(site.browser, site.url, {clock: true});
  try {
    await page.evaluate(() => window.kieselteich.drop(50, 50));
    await page.clock.runFor(30);
    const before = await viewPixels(page);
    const cases = [
      ['strength 7\nstep 2\nfrobnicate 3', 3],
      ['# a comment\n\ndrop 1', 3],
      ['strength 51', 1],
      ['step 1\nstep -1', 2],
      ['obstacle round\n', 1],
      ['drop 1 2 3 4', 1],
      ['press 1 2\n\x1b[31m', 2],
      ['save-frame\n', 1],
      ['step 1\r\nstep x', 2],
    ];
    for (const [scenario, line] of cases) {
      const {error, runnerMessage, type} = await played(page, scenario);
      assert.equal(type, 'Error', JSON.stringify(scenario));
      assert.match(error, new RegExp(`^Zeile ${line}: \\S`), JSON.stringify(scenario));
      assert.match(runnerMessage, new RegExp(`^${line}: \\S`), JSON.stringify(scenario));
      if (!noCli) {
        const cli = await cliError(site.folder, 'bad', scenario);
        assert.equal(cli.status, 2);
        assert.equal(runnerMessage, cli.stderr.trimEnd().replace(`${cli.file}:`, ''), JSON.stringify(scenario));
      }
    }
    if (noCli) t.diagnostic(`messages not compared with the runner's: ${noCli}`);
    assert.equal(await page.evaluate(() => document.getElementById('strength').textContent), '20');
    assertSamePicture(await viewPixels(page), before, 'the view after bad scenarios');
    const notText = await page.evaluate(() => window.kieselteich.play(42).catch((e) => e.constructor.name));
    assert.equal(notText, 'TypeError');
  } finally {
    await context.close();
  }
});

test('a scenario of a billion ticks leaves the page answering, and its AbortSignal ends it', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url);
  try {
    const start = await viewPixels(page);
    await page.evaluate(() => {
      window.stop = new AbortController();
      window.played = window.kieselteich.play('drop 9 9\nstep 1000000000', {signal: window.stop.signal})
        .then(() => 'played', (error) => `${error.constructor.name} ${error.name}`);
    });
    // Meanwhile the page takes a drop and its timer runs the water.
    const ticks = await ticksRun(page);
    await page.evaluate(() => window.kieselteich.drop(128, 128));
    await page.waitForFunction((before) => window.kieselteich.ticks > before + 30, ticks);
    assert.notDeepEqual(await viewPixels(page), start, 'the drop shows');
    await page.evaluate(() => window.stop.abort());
    assert.equal(await page.evaluate(() => window.played), 'DOMException AbortError');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a newer play(), reset(), "Zurücksetzen" or the AbortSignal ends a play with an AbortError', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    const endless = 'damping 0\nobstacle square\ndrop 50 50\nstep 1000000000';
    const cases = [
      {what: 'the AbortSignal', end: () => page.evaluate(() => window.stop.abort()), then: ''},
      {what: 'a newer play()', end: () => page.evaluate(() => window.kieselteich.play('drop 7 7\nstep 2')),
       then: 'drop 7 7\nstep 2'},
      {what: 'reset()', end: () => page.evaluate(() => window.kieselteich.reset()), then: ''},
      {what: '"Zurücksetzen"', end: () => page.getByRole('button', {name: 'Zurücksetzen'}).click(),
       then: ''},
      {what: 'a signal aborted before', end: async () => {}, then: '', aborted: true},
    ];
    for (const {what, end, then, aborted} of cases) {
      await played(page, '');
      await page.evaluate(([text, early]) => {
        window.stop = new AbortController();
        if (early) window.stop.abort();
        window.played = window.kieselteich.play(text, {signal: window.stop.signal})
          .then(() => 'played', (error) => `${error.constructor.name} ${error.name}`);
      }, [endless, aborted]);
      await end();
      assert.equal(await page.evaluate(() => window.played), 'DOMException AbortError', what);
      // The page shows what came after, not the ended play's pond.
      assertSamePicture(await viewPixels(page), (await played(page, then)).frame, what);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('too long a scenario is refused before it reaches the core\'s memory, as the runner refuses it', async (t) => {
  const {context, page} = await openPage(site.browser, site.url);
  try {
    const limit = 16 << 20;
    // [head, unit, count]: the scenario head + unit repeated count times.
    const cases = [
      ['', '\n', 300 << 20, `${limit + 1}: the scenario is longer than 16 MiB`],
      ['step 1\n', 'ä', limit / 2, '2: the scenario is longer than 16 MiB'],
      ['\ufeff', '#', limit, '1: the line is longer than 8192 bytes'],
      ['\n\n', '\u{1f30a}', limit / 4 - 1, '3: the line is longer than 8192 bytes'],
      ['\n\n', '\u{1f30a}', limit / 4, '3: the scenario is longer than 16 MiB'],
      ['#\n', '\ud800', Math.floor(limit / 3), '2: the scenario is longer than 16 MiB'],
    ];
    for (const [head, unit, count, message] of cases) {
      const what = `${JSON.stringify(head)} + ${JSON.stringify(unit)} x ${count}`;
      const [before, error, after] = await page.evaluate(async ([head, unit, count]) => {
        const memory = window.kieselteich.memoryBytes;
        const error = await window.kieselteich.play(head + unit.repeat(count))
          .catch((e) => [e.message, e.runnerMessage]);
        return [memory, error, window.kieselteich.memoryBytes];
      }, [head, unit, count]);
      const [german, runner] = error;
      assert.equal(runner, message, what);
      assert.match(german, new RegExp(`^Zeile ${message.split(':')[0]}: (das Szenario|die Zeile) `), what);
      if (message.endsWith('MiB')) assert.equal(after, before, `${what}: the core's memory`);
      if (!noCli && count <= limit) {
        assert.equal(runner, await cliMessage(site.folder, 'long', head + unit.repeat(count)), `${what}: the runner`);
      }
    }
    if (noCli) t.diagnostic(`messages not compared with the runner's: ${noCli}`);

    // One just within the limit plays.
    const tail = 'drop 5 5\nstep 3\n';
    const same = await page.evaluate(async ([comments, tail]) => {
      const long = await window.kieselteich.play('#\n'.repeat(comments) + tail);
      const short = await window.kieselteich.play(tail);
      const equal = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
      return equal(long.frame, short.frame) && equal(long.fields, short.fields);
    }, [(limit - tail.length) / 2, tail]);
    assert.ok(same, 'a scenario of 16 MiB plays as its commands alone');
  } finally {
    await context.close();
  }
});

// --- Offline and small screens -------------------------------------------------------

test('the page works offline after its first visit, with either module', async () => {
  const own = await serve();
  const {context, page, errors} = await openPage(site.browser, own.url);
  try {
    await page.evaluate(() => navigator.serviceWorker.ready);
    const start = (await played(page, '')).frame;
    await own.close();
    await context.setOffline(true);
    for (const query of ['', '?kernels=plain']) {
      await page.goto(own.url + query);
      await page.evaluate(() => window.kieselteich.ready);
      assertSamePicture(await viewPixels(page), start, `offline${query}`);
      assert.equal(await page.evaluate(() => window.kieselteich.kernels),
                   query ? 'plain' : 'simd128');
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await own.close();
  }
});

test('on a phone the view fits the screen with square pixels, the controls below it, and a tap drops where it lands', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {
    clock: true, viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  });
  try {
    const view = await viewBox(page);
    assert.equal(view.width, view.height);
    assert.ok(view.x >= 0 && view.x + view.width <= 390 && view.width >= 340, JSON.stringify(view));
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390), 'no sideways scrolling');
    for (const control of ['#strength-label', '#plain-box', '#reset', '#tools']) {
      const box = await page.locator(control).boundingBox();
      assert.ok(box.y >= view.y + view.height && box.x + box.width <= 390, `${control} below the view`);
    }
    const point = await viewPoint(page, 2 * 77, 2 * 190);
    await assertActedAs(page, () => page.touchscreen.tap(point.x, point.y),
                        'press 154 380\nrelease', 'a tap on the phone');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
