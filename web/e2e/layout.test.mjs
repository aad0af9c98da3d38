// The page's layout in headless Chromium: at phone, tablet, laptop and
// desktop sizes, device pixel ratios and zooms, with a reader's large
// letters, wide text spacing or no JavaScript, nothing is cut or overlaps
// and the whole pond shows, each cell as an exact square of device pixels;
// the spin editors' keys and looks; waves made with the keyboard. Build the
// site first (scripts/web.sh --build).
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {assertActedAs, decodePng, viewPixels} from './assertions.mjs';
import {launch, openPage, useSite, withMinimumFont} from './fixture.mjs';

const mouseHint = 'Mit einem Mausklick\neine Welle auslösen.';
const touchHint = 'Mit einem Tipp\neine Welle auslösen.';
const keyboardHint = 'Mit den Pfeiltasten zielen,\nmit Leertaste oder Eingabe\neine Welle auslösen.';

const phone = {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true};
const phoneSideways = {viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true};
const tablet = {viewport: {width: 1024, height: 1366}, hasTouch: true, isMobile: true};
const laptop = {viewport: {width: 1366, height: 768}};
const desktop = {viewport: {width: 1920, height: 1080}};
// A browser's zoom is a smaller viewport at a larger device pixel ratio.
const zoomed = ({viewport, ...options}, zoom, ratio = 1) => ({
  ...options, deviceScaleFactor: ratio * zoom,
  viewport: {width: Math.floor(viewport.width / zoom), height: Math.floor(viewport.height / zoom)},
});

// WCAG 1.4.12's text spacing, as a reader's style sheet sets it.
const textSpacing = `* { line-height: 1.5 !important; letter-spacing: 0.12em !important;
  word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }`;

const site = useSite();

// Runs `use(page)` on the page opened in a browser whose profile sets a
// minimum font size of `minimumFontPx`, as a reader who needs large
// letters does.
function withLargeLetters(minimumFontPx, options, use) {
  return withMinimumFont(minimumFontPx, options, async (context) => {
    const page = context.pages()[0] ?? await context.newPage();
    await page.goto(site.url);
    await page.evaluate(() => window.kieselteich.ready);
    await use(page);
  });
}

// Everything on the page that is wrong with its layout, in words: text
// outside its box or the screen's width, controls overlapping, targets
// smaller than a finger's or a mouse's, the pond not wholly on the first
// screen.
function layoutProblems({pond}) {
  const problems = [];
  const screenWidth = document.documentElement.clientWidth;
  if (document.documentElement.scrollWidth > screenWidth) problems.push('the page scrolls sideways');
  const shown = (element) => element.checkVisibility() && element.getClientRects().length > 0 &&
    !element.closest('.unseen, legend, #pond-bar button > span');
  const name = (element) => element.id || element.className || element.textContent.trim() ||
    element.tagName;
  const slack = 0.5;

  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    const owner = text.parentElement;
    if (text.data.trim() === '' || !shown(owner)) continue;
    const box = owner.getBoundingClientRect();
    const range = document.createRange();
    range.selectNodeContents(text);
    for (const line of range.getClientRects()) {
      if (line.left < box.left - slack || line.right > box.right + slack ||
          line.top < box.top - slack || line.bottom > box.bottom + slack) {
        problems.push(`"${text.data.trim()}" sticks out of its ${name(owner)}`);
      }
      if (line.left < -slack || line.right > screenWidth + slack) {
        problems.push(`"${text.data.trim()}" is cut at the screen's edge`);
      }
    }
  }

  const controls = [...document.querySelectorAll(
    '#about > *, .group h2, .group summary, .label, .spin, .option, #hint, #controls button, #pond-bar button, ' +
    '.message, #examples, noscript p')]
    .filter(shown);
  for (const [i, a] of controls.entries()) {
    const one = a.getBoundingClientRect();
    for (const b of controls.slice(i + 1)) {
      if (a.contains(b) || b.contains(a)) continue;
      const other = b.getBoundingClientRect();
      if (Math.min(one.right, other.right) - Math.max(one.left, other.left) > slack &&
          Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top) > slack) {
        problems.push(`${name(a)} overlaps ${name(b)}`);
      }
    }
  }

  for (const control of document.querySelectorAll('.group button, .group select, .group .spin, .group .option')) {
    if (!shown(control)) continue;
    const box = control.getBoundingClientRect();
    const group = control.closest('.group').getBoundingClientRect();
    if (box.left < group.left - slack || box.right > group.right + slack) {
      problems.push(`${name(control)} sticks out of its group`);
    }
  }

  const smallest = matchMedia('(pointer: coarse)').matches ? 44 : 24;
  for (const target of document.querySelectorAll(
    '.spin button, #controls button, #pond-bar button, .option, .steppers select')) {
    if (!shown(target)) continue;
    const box = target.getBoundingClientRect();
    if (box.width < smallest - slack || box.height < smallest - slack) {
      problems.push(`${name(target)} is ${box.width} x ${box.height}, less than ${smallest} px`);
    }
  }

  if (pond) {
    const view = document.getElementById('pond').shadowRoot.getElementById('view').getBoundingClientRect();
    if (view.left < -slack || view.top < -slack || view.right > screenWidth + slack ||
        view.bottom > window.innerHeight + slack) {
      problems.push(`the pond is not wholly on the first screen: ${JSON.stringify(view)}`);
    }
  }
  return problems;
}

test('nothing is cut or overlaps, targets are large enough and the whole pond shows, at every size and reader\'s setting', async () => {
  const cases = [
    {what: 'a phone', options: {...phone, deviceScaleFactor: 3}},
    {what: 'a phone held sideways', options: {...phoneSideways, deviceScaleFactor: 3}},
    {what: 'a tablet', options: {...tablet, deviceScaleFactor: 2}},
    {what: 'a laptop', options: laptop},
    {what: 'a desktop', options: desktop},
    {what: 'a laptop at 200 % zoom', options: zoomed(laptop, 2)},
    {what: 'a phone held sideways at 200 % zoom', options: zoomed(phoneSideways, 2, 3)},
    {what: 'a phone with text spacing', options: phone, css: textSpacing},
    {what: 'a laptop at 200 % zoom with text spacing', options: zoomed(laptop, 2), css: textSpacing},
    {what: 'a phone held sideways with a minimum font size of 24', options: phoneSideways, minimumFontPx: 24},
    {what: 'a laptop with a minimum font size of 24', options: laptop, minimumFontPx: 24},
    {what: 'a tablet with a minimum font size of 24', options: tablet, minimumFontPx: 24},
    {what: 'a desktop with a minimum font size of 24', options: desktop, minimumFontPx: 24},
    {what: 'a laptop without JavaScript', options: laptop, scripted: false},
    {what: 'a phone without JavaScript', options: phone, scripted: false},
  ];
  // A context's javaScriptEnabled still runs <noscript> as if scripts ran.
  const withoutScripts = await launch('--blink-settings=scriptEnabled=false');
  try {
    for (const {what, options, css, minimumFontPx, scripted = true} of cases) {
      const check = async (page) => {
        if (css) await page.addStyleTag({content: css});
        const problems = await page.evaluate(layoutProblems, {pond: scripted});
        assert.deepEqual(problems, [], what);
        if (minimumFontPx) {
          const font = await page.locator('#strength-label').evaluate((e) => getComputedStyle(e).fontSize);
          assert.equal(font, `${minimumFontPx}px`, `${what}: the minimum font size is in force`);
        }
        // (Where scripts run, <noscript> holds text, not elements.)
        const shows = (selector) => page.evaluate(
          (s) => document.querySelector(s)?.checkVisibility() ?? false, selector);
        assert.equal(await shows('h1'), true, `${what}: the heading`);
        assert.equal(await shows('noscript p'), !scripted, `${what}: the word on JavaScript`);
        assert.equal(await shows('#reset'), scripted, `${what}: the controls`);
        if (scripted) {
          await page.locator('#tank-heading').click();
          await page.locator('#tool-sources').waitFor();
          // (Scrolled, what passes under the stage that stays on top overlaps it.)
          await page.evaluate(() => window.scrollTo(0, 0));
          assert.deepEqual(await page.evaluate(layoutProblems, {pond: true}), [], `${what}, the tank's group open`);
        }
      };
      if (minimumFontPx) {
        await withLargeLetters(minimumFontPx, options, check);
      } else if (!scripted) {
        const context = await withoutScripts.newContext(options);
        try {
          const page = await context.newPage();
          await page.goto(site.url);
          await check(page);
        } finally {
          await context.close();
        }
      } else {
        const {context, page} = await openPage(site.browser, site.url, options);
        try {
          await check(page);
        } finally {
          await context.close();
        }
      }
    }
  } finally {
    await withoutScripts.close();
  }
});


// --- Exact pixels --------------------------------------------------------------------

// The view's place on the page in device pixels, {x, y, width, height}, as
// laid out, and the box of the element it is fitted into. (Both engines
// paint the view from the device pixel nearest its layout's place, which
// the element moves it from: laid out, its corner may be up to half a
// device pixel off a whole one, drawn it is on one.)
async function viewDeviceBox(page) {
  return page.evaluate(() => {
    const pond = document.getElementById('pond');
    const box = pond.shadowRoot.getElementById('view').getBoundingClientRect();
    const host = pond.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {x: (box.x + window.scrollX) * ratio, y: (box.y + window.scrollY) * ratio,
            width: box.width * ratio, height: box.height * ratio,
            room: Math.min(host.width, host.height) * ratio};
  });
}

// A device pixel size from a transform's floats.
const nearWhole = (position, whole = Math.round(position)) => Math.abs(position - whole) < 0.01;

// Waits until the page has been laid out and fitted anew: at the next
// rendering, whose size observers run in the order they were made, the
// page's first. (Where the page's clock stands still no timer or frame
// comes; a style changed asks for a rendering even where no size changed.)
async function rendered(page) {
  await page.evaluate(() => new Promise((resolve) => {
    const observer = new ResizeObserver(() => {
      observer.disconnect();
      resolve();
    });
    observer.observe(document.body);
    const renderings = Number(document.body.style.getPropertyValue('--renderings')) || 0;
    document.body.style.setProperty('--renderings', String(renderings + 1));
  }));
}

// The cells' scale the element chooses: the largest whole number of
// device pixels a cell that fits its box.
async function expectedScale(page) {
  const {room} = await viewDeviceBox(page);
  return Math.max(1, Math.floor(room / 256 + 1e-3));
}

// Asserts that the view is `scale` x `scale` device pixels a cell, and
// (`onScreen`, for a screen's own ratio) that the screen shows each cell as
// `scale` x `scale` device pixels of one colour, the picture's.
async function assertExactCells(page, scale, what, {onScreen = true} = {}) {
  const box = await viewDeviceBox(page);
  assert.ok(nearWhole(box.width, 256 * scale) && nearWhole(box.height, 256 * scale),
            `${what}: the view is ${box.width} x ${box.height} device pixels, not ${256 * scale}`);
  if (!onScreen) return;
  const picture = await viewPixels(page);
  const shot = decodePng(await page.screenshot());
  const [left, top] = [Math.round(box.x), Math.round(box.y)];
  for (let y = 0; y < 256 * scale; ++y) {
    for (let x = 0; x < 256 * scale; ++x) {
      const s = 3 * (left + x + shot.width * (top + y));
      const p = 3 * (Math.floor(x / scale) + 256 * Math.floor(y / scale));
      if (shot.rgb[s] !== picture[p] || shot.rgb[s + 1] !== picture[p + 1] ||
          shot.rgb[s + 2] !== picture[p + 2]) {
        assert.fail(`${what}: device pixel (${x}, ${y}) of the view is not cell ` +
                    `(${Math.floor(x / scale)}, ${Math.floor(y / scale)})`);
      }
    }
  }
}

test('each cell shows as k x k device pixels on whole device pixels, k the largest that fits, at every ratio', async () => {
  // A context's deviceScaleFactor only emulates a ratio, laying out in CSS
  // pixels and scaling the result; a screen's own ratio is a switch.
  for (const ratio of [1, 1.25, 1.5, 2, 3]) {
    const screen = await launch(`--force-device-scale-factor=${ratio}`);
    try {
      const context = await screen.newContext({viewport: null});
      const page = await context.newPage();
      await page.clock.install();
      await page.goto(site.url);
      await page.evaluate(() => window.kieselteich.ready);
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      await page.evaluate(() => window.kieselteich.play('obstacle square\ndrop 60 70\nstep 30'));
      const cdp = await context.newCDPSession(page);
      const {windowId} = await cdp.send('Browser.getWindowForTarget');
      // A laptop, a phone upright and sideways, a tablet upright, a desktop.
      const sizes = [[1366, 768], [390, 844], [844, 390], [768, 1024], ...ratio <= 1.5 ? [[1920, 1080]] : []];
      for (const [width, height] of sizes) {
        await cdp.send('Browser.setWindowBounds', {windowId, bounds: {width, height}});
        // (Below its smallest window, headless Chromium's page is narrower
        // than its window, and at some ratios a pixel or two wider; its
        // height is the window's less its bars. Playwright's waiting runs on
        // the page's frames, which the still clock holds.)
        while (Math.abs(await page.evaluate(() => window.innerWidth) - width) > 3) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        await rendered(page);
        const what = `${width} x ${height} at ratio ${ratio}`;
        await assertExactCells(page, await expectedScale(page), what);
        // Upright, the pond goes from edge to edge.
        if (height > width) {
          const pond = await page.locator('#pond').boundingBox();
          assert.ok(pond.x === 0 && Math.abs(pond.width - await page.evaluate(() => innerWidth)) <= 1,
                    `${what}: the pond's box ${JSON.stringify(pond)}`);
        }
      }
      if (ratio === 1) {
        assert.ok(await expectedScale(page) >= 2, 'a desktop at 100 % gets the window\'s 2 x 2 or more');
      }
    } finally {
      await screen.close();
    }
  }
});

test('the view fits again when the window or the zoom changes', async () => {
  const {context, page} = await openPage(site.browser, site.url, laptop);
  try {
    await assertExactCells(page, 3, 'at start', {onScreen: false});
    await page.setViewportSize(desktop.viewport);
    await rendered(page);
    await assertExactCells(page, 4, 'in a larger window', {onScreen: false});
    await page.setViewportSize(phone.viewport);
    await rendered(page);
    await assertExactCells(page, 1, 'in a narrow window', {onScreen: false});
    // A zoom: fewer CSS pixels across, more device pixels to each.
    const cdp = await context.newCDPSession(page);
    for (const zoom of [1.25, 1.5, 2, 1.1]) {
      const {viewport, deviceScaleFactor} = zoomed(desktop, zoom);
      await cdp.send('Emulation.setDeviceMetricsOverride', {...viewport, deviceScaleFactor, mobile: false});
      await rendered(page);
      await assertExactCells(page, await expectedScale(page), `at ${zoom * 100} % zoom`, {onScreen: false});
    }
  } finally {
    await context.close();
  }
});

// --- Input ---------------------------------------------------------------------------

test('a tap or a click lands on the cell under it at fractional device pixel ratios', async () => {
  for (const {what, options} of [
    {what: 'a phone held sideways at ratio 1.5', options: {...phoneSideways, deviceScaleFactor: 1.5}},
    {what: 'a laptop at 110 % zoom', options: zoomed(laptop, 1.1)},
  ]) {
    const {context, page} = await openPage(site.browser, site.url, {clock: true, ...options});
    try {
      const box = await page.locator('#view').boundingBox();
      const cell = box.width / 256;
      const at = (x, y) => [box.x + (x + 0.5) * cell, box.y + (y + 0.5) * cell];
      const tap = options.hasTouch
        ? () => page.touchscreen.tap(...at(77, 190)) : () => page.mouse.click(...at(77, 190));
      await assertActedAs(page, tap, 'press 154 380\nrelease', what);
      await page.evaluate(() => window.kieselteich.reset());
      await assertActedAs(page, () => page.mouse.click(...at(255, 0)), 'press 510 0\nrelease', `${what}, a corner`);
    } finally {
      await context.close();
    }
  }
});

test('the view takes the keyboard: arrow keys move a cursor cell, Space or Enter drops there, held they draw a trail', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true, ...laptop});
  try {
    const view = page.getByRole('application', {name: 'Teich'});
    assert.equal(await page.locator('#hint').innerText(), mouseHint);
    await page.keyboard.press('Tab');
    assert.equal(await view.evaluate((v) => v === document.activeElement.shadowRoot?.activeElement), true,
      'the view comes first');
    assert.equal(await page.locator('#hint').innerText(), keyboardHint);

    // The cursor lies over the cell it stands on, and moves with the keys
    // as far as the edges.
    const cursorCell = async () => {
      const [cursor, frame] = await Promise.all(['#cursor', '#view'].map((s) => page.locator(s).boundingBox()));
      const cell = frame.width / 256;
      assert.ok(Math.abs(cursor.width - cell) < 0.01, 'the cursor is a cell');
      return [(cursor.x - frame.x) / cell, (cursor.y - frame.y) / cell].map((c) => Number(c.toFixed(3)));
    };
    assert.deepEqual(await cursorCell(), [128, 128]);
    for (const [keys, cell] of [
      [['ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowUp'], [125, 126]],
      [['Shift+ArrowRight'], [141, 126]],
      [Array(10).fill('Shift+ArrowUp'), [141, 0]],
      [['ArrowUp', 'Shift+ArrowLeft', 'ArrowDown'], [125, 1]],
    ]) {
      for (const key of keys) await page.keyboard.press(key);
      assert.deepEqual(await cursorCell(), cell, keys.join(', '));
    }

    await assertActedAs(page, () => page.keyboard.press(' '), 'press 250 2\nrelease', 'Space');
    await page.evaluate(() => window.kieselteich.reset());
    await assertActedAs(page, async () => {
      await page.keyboard.down('Enter');
      for (const key of ['ArrowDown', 'ArrowDown', 'Shift+ArrowRight']) await page.keyboard.press(key);
      await page.keyboard.up('Enter');
      await page.keyboard.press('ArrowDown');
    }, 'press 250 2\nmove 250 4\nmove 250 6\nmove 282 6\nrelease', 'Enter held while moving');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('on a phone and a tablet upright, what the keys focus is scrolled into view below the stage, not under it', async () => {
  for (const [what, options] of [['a phone', phone], ['a tablet', tablet]]) {
    const {context, page, errors} = await openPage(site.browser, site.url, options);
    try {
      for (let i = 0; i < 40; ++i) {
        await page.keyboard.press('Tab');
        const focused = await page.evaluate(() => {
          const stage = document.getElementById('stage');
          const element = document.activeElement;
          if (stage.contains(element) || element === document.body) return null;
          const {top, bottom} = element.getBoundingClientRect();
          return {name: element.id || element.textContent.trim(), top, bottom,
                  stage: stage.getBoundingClientRect().bottom};
        });
        if (focused === null) continue;
        assert.ok(focused.top >= focused.stage - 1, `${what}: ${JSON.stringify(focused)}`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  }
});

test('the hint names the input at hand: the mouse, a touch screen or the keys', async () => {
  for (const {what, options, hint} of [
    {what: 'a laptop', options: laptop, hint: mouseHint},
    {what: 'a phone', options: phone, hint: touchHint},
  ]) {
    const {context, page} = await openPage(site.browser, site.url, options);
    try {
      assert.equal(await page.locator('#hint').innerText(), hint, what);
      // A tap on a laptop's touch screen, a mouse on a tablet.
      const box = await page.locator('#view').boundingBox();
      if (options.hasTouch) {
        await page.mouse.click(box.x + 10, box.y + 10);
        assert.equal(await page.locator('#hint').innerText(), mouseHint, `${what}, a click`);
      }
      await page.locator('#view').focus();
      await page.keyboard.press('ArrowLeft');
      assert.equal(await page.locator('#hint').innerText(), keyboardHint, `${what}, keys`);
    } finally {
      await context.close();
    }
  }
});

// --- The spin editors -----------------------------------------------------------------

test('the spin editors take Page Up and Down by ten and Home and End to their ends', async () => {
  const {context, page} = await openPage(site.browser, site.url, laptop);
  try {
    const keys = ['ArrowUp', 'ArrowUp', 'PageUp', 'End', 'Home', 'ArrowDown', 'PageUp', 'PageDown', 'PageDown'];
    for (const {name, values} of [
      {name: 'Stärke', values: [21, 22, 32, 50, 1, 1, 11, 1, 1]},
      {name: 'Dämpfung', values: [3, 4, 14, 100, 0, 0, 10, 0, 0]},
    ]) {
      const spin = page.getByRole('spinbutton', {name});
      const shown = [];
      for (const key of keys) {
        await spin.press(key);
        shown.push(Number(await spin.getAttribute('aria-valuenow')));
      }
      assert.deepEqual(shown, values, name);
    }
  } finally {
    await context.close();
  }
});

test('a spin editor is a stepper: its label on the value\'s line, its focus ring whole around it', async () => {
  for (const {what, options} of [
    {what: 'a laptop', options: laptop},
    {what: 'a phone', options: {...phone, deviceScaleFactor: 2}},
  ]) {
    const {context, page} = await openPage(site.browser, site.url, options);
    try {
      for (const name of ['strength', 'damping']) {
        // The label's words and the value's on one line.
        const middles = await page.evaluate((id) => [`${id}-label`, id].map((part) => {
          const range = document.createRange();
          range.selectNodeContents(document.getElementById(part));
          const box = range.getBoundingClientRect();
          return (box.top + box.bottom) / 2;
        }), name);
        assert.ok(Math.abs(middles[0] - middles[1]) <= 1, `${what}, ${name}: label at ${middles}`);

        // The minus left of the value, the plus right of it.
        const [down, value, up] = await Promise.all([`#${name}-down`, `#${name}`, `#${name}-up`]
          .map((s) => page.locator(s).boundingBox()));
        assert.ok(down.x + down.width <= value.x + 0.5 && value.x + value.width <= up.x + 0.5,
                  `${what}, ${name}: a stepper`);
      }

      // Focused from the keyboard, the ring shows all round the stepper.
      await page.locator('#damping').focus();
      await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'strength');
      const ring = [0, 96, 223];
      const ratio = await page.evaluate(() => window.devicePixelRatio);
      const box = await page.locator('#strength-spin').boundingBox();
      const margin = 6;
      const shot = decodePng(await page.screenshot({
        clip: {x: box.x - margin, y: box.y - margin, width: box.width + 2 * margin, height: box.height + 2 * margin},
      }));
      const isRing = (x, y) => {
        const i = 3 * (x + shot.width * y);
        return ring.every((channel, c) => Math.abs(shot.rgb[i + c] - channel) <= 8);
      };
      // Across each side, some pixel from 1 to 5 CSS px outside the stepper
      // is the ring's (2 px wide, 2 px off the stepper).
      const [width, height] = [shot.width, shot.height];
      const edge = margin * ratio;
      const sides = {
        top: (t, d) => [t * (width - 1), edge - d],
        bottom: (t, d) => [t * (width - 1), height - 1 - edge + d],
        left: (t, d) => [edge - d, t * (height - 1)],
        right: (t, d) => [width - 1 - edge + d, t * (height - 1)],
      };
      for (const [side, at] of Object.entries(sides)) {
        // The middle of each side, clear of the rounded corners.
        const covered = [];
        for (let t = 0.2; t <= 0.8; t += 0.02) {
          let found = false;
          for (let d = ratio; d <= 5 * ratio && !found; ++d) {
            found = isRing(...at(t, d).map(Math.round));
          }
          if (!found) covered.push(Number(t.toFixed(2)));
        }
        assert.deepEqual(covered, [], `${what}: the ring's ${side} side`);
      }
    } finally {
      await context.close();
    }
  }
});
