// The page as an app in headless Chromium: the tools by touch (drawing,
// erasing), "Rückgängig", "Wände löschen" and "Eigenes Bild entfernen"
// written down as the runner replays them; the hint following the tool;
// the pond in view on a phone while a control is used; messages beside
// what caused them; the last visit's session offered back; the phone's
// share sheet; the examples; full screen. Build the site first
// (scripts/web.sh --build); the comparisons with the runner need
// build/cli/kieselteich-cli.
import assert from 'node:assert/strict';
import {readFile, writeFile} from 'node:fs/promises';
import path from 'node:path';
import {test} from 'node:test';

import {
  assertRunnerGives, assertSameState, noCli, played, snapshot, viewBox, viewPoint,
} from './assertions.mjs';
import {encodePicture} from './element.mjs';
import {openPage, rootFolder, useSite} from './fixture.mjs';

const site = useSite({folder: 'app'});

const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const phoneSideways = {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};

// A finger's stroke through view positions `points`, by the browser's
// touch events, in small moves 20 ms apart, the finger resting before it
// lifts, as fingers draw (Chromium takes a finger lifted in a quick move
// for a fling, which the next tap stops instead of clicking); it ends when
// the pond has taken its end.
let fingers = 0;
async function stroke(page, points) {
  const cdp = await page.context().newCDPSession(page);
  const id = ++fingers;
  // (In the past: a tap after it must not come before it.)
  let timestamp = Date.now() / 1000 - 1 - 0.02 * 8 * points.length;
  const touch = async (type, [x, y], after = 0.02) => {
    const point = await viewPoint(page, x, y);
    timestamp += after;
    await cdp.send('Input.dispatchTouchEvent', {type, timestamp, touchPoints: [{x: point.x, y: point.y, id}]});
  };
  await touch('touchStart', points[0]);
  for (const [i, [x, y]] of points.slice(1).entries()) {
    const [fromX, fromY] = points[i];
    for (let part = 1; part <= 8; ++part) {
      await touch('touchMove', [fromX + (x - fromX) * part / 8, fromY + (y - fromY) * part / 8].map(Math.round));
      await page.clock.runFor(2);
    }
  }
  await touch('touchMove', points.at(-1), 0.2);
  await touch('touchEnd', points.at(-1));
  await page.waitForFunction(() => document.getElementById('pond').canUndo);
}

const lastLines = (scenario, count) => scenario.trimEnd().split('\n').filter((line) => !line.startsWith('step'))
  .slice(-count);

test('by touch the tools draw and erase walls; undo, clearing the walls and removing one\'s picture are written down as the runner replays them', async (t) => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true, ...phone});
  try {
    await page.getByLabel('Wände', {exact: true}).tap();
    await stroke(page, [[100, 100], [400, 100], [400, 400]]);
    assert.equal(await page.getByLabel('eigene Wände').isChecked(), true, 'drawing ticks "eigene Wände"');
    await page.getByLabel('Radieren').tap();
    assert.equal(await page.evaluate(() => document.getElementById('pond').tool), 'erase', 'the tool');
    await stroke(page, [[390, 90], [390, 200]]);
    const erased = (await snapshot(page)).scenario;
    assert.match(lastLines(erased, 1)[0], /^unwall /, 'a finger erases with "Radieren"');
    assert.doesNotMatch(erased, /^press /m, 'the tools drop nothing');

    const undo = page.getByRole('button', {name: 'Rückgängig'});
    await undo.tap();
    assert.match(lastLines((await snapshot(page)).scenario, 1)[0], /^wall /, 'the erasing undone, as walls again');
    await page.getByRole('button', {name: 'Wände löschen'}).tap();
    assert.equal(await page.locator('#tool-message').innerText(), 'Alle Wände sind gelöscht.');
    assert.deepEqual(lastLines((await snapshot(page)).scenario, 1), ['unwall 0 0 255 255']);
    assert.equal(await page.getByRole('button', {name: 'Wände löschen'}).isDisabled(), true, 'no wall left');
    await undo.tap();

    const file = await encodePicture(page, 'image/png', 90, 70);
    await page.locator('#load-picture-file').setInputFiles({name: 'eigen.png', mimeType: 'image/png', buffer: file});
    await page.waitForFunction(() => document.getElementById('pond').scenario.includes('picture eigen.png'));
    await page.getByRole('button', {name: 'Eigenes Bild entfernen'}).tap();
    assert.deepEqual(lastLines((await snapshot(page)).scenario, 1), ['picture texture']);
    assert.equal(await page.getByRole('button', {name: 'Eigenes Bild entfernen'}).isDisabled(), true);
    await page.getByLabel('Tropfen').tap();
    const drop = await viewPoint(page, 250, 300);
    await page.touchscreen.tap(drop.x, drop.y);
    await page.clock.runFor(60);

    const session = await snapshot(page);
    if (noCli) {
      t.diagnostic(`not compared with the runner: ${noCli}`);
    } else {
      await writeFile(path.join(site.folder, 'eigen.png'), file);
      await assertRunnerGives(site.folder, 'tools', session.scenario, session, 'the runner');
    }
    assertSameState(await played(page, session.scenario), session, 'play()');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the hint says what a press does now: it follows the tool, and the mouse, the finger or the keys', async () => {
  for (const {what, options, words} of [
    {what: 'a mouse', options: {}, words: ['Mit einem Mausklick\neine Welle auslösen.',
      'Ziehen zeichnet Wände, rechte Taste oder ⇧ löscht sie.', 'Ziehen löscht Wände.']},
    {what: 'a finger', options: phone, words: ['Mit einem Tipp\neine Welle auslösen.',
      'Mit dem Finger ziehen zeichnet Wände.', 'Mit dem Finger ziehen radiert Wände weg.']},
  ]) {
    const {context, page} = await openPage(site.browser, site.url, options);
    try {
      for (const [tool, hint] of [['Wände', words[1]], ['Radieren', words[2]], ['Tropfen', words[0]]]) {
        const choice = page.getByLabel(tool, {exact: true});
        await (options.hasTouch ? choice.tap() : choice.check());
        assert.equal(await page.locator('#hint').innerText(), hint, `${what}: ${tool}`);
        // Screen readers hear it as the pond's description.
        assert.equal(await page.evaluate(() => document.getElementById('pond').description), hint);
      }
      await page.getByLabel('Radieren').check();
      await page.locator('#view').focus();
      await page.keyboard.press('Tab');
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('ArrowLeft');
      assert.equal(await page.locator('#hint').innerText(), 'Pfeile zielen, Leertaste radiert Wände weg.',
        `${what}: the keys with "Radieren"`);
    } finally {
      await context.close();
    }
  }
});

// Whether the whole view is within the screen, and how far the page has scrolled.
const pondInView = (page) => page.evaluate(() => {
  const box = document.getElementById('pond').shadowRoot.getElementById('view').getBoundingClientRect();
  const scrolled = Math.max(window.scrollY, document.getElementById('side').scrollTop);
  return {inView: box.top >= -0.5 && box.left >= -0.5 && box.bottom <= window.innerHeight + 0.5 &&
    box.right <= window.innerWidth + 0.5, scrolled};
});

test('on a phone, upright and sideways, the pond stays in view while the controls far below it are used', async () => {
  for (const [what, options] of [['upright', phone], ['sideways', phoneSideways]]) {
    const {context, page, errors} = await openPage(site.browser, site.url, {clock: true, ...options});
    try {
      const box = await viewBox(page);
      const across = options.viewport.width > options.viewport.height ? options.viewport.height : options.viewport.width;
      // As large as whole device pixels a cell allow: 341 px at ratio 3 on a phone's 390.
      assert.ok(box.width >= 0.85 * across, `${what}: the pond is ${box.width} of ${across} px`);
      for (const name of ['Aufnahme beginnen', 'Schritt', 'Quadrathindernis']) {
        const control = name === 'Quadrathindernis' ? page.getByLabel(name) : page.getByRole('button', {name});
        await control.scrollIntoViewIfNeeded();
        await control.tap();
        const {inView, scrolled} = await pondInView(page);
        assert.ok(inView, `${what}: the pond in view while "${name}" is used`);
        if (name === 'Aufnahme beginnen') assert.ok(scrolled > 100, `${what}: the page scrolled ${scrolled} px`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  }
});

test('a message stands beside what caused it, where the reader looks, and is read out politely', async () => {
  const {context, page} = await openPage(site.browser, site.url, phone);
  try {
    const load = page.getByRole('button', {name: 'Bild laden …'});
    await load.scrollIntoViewIfNeeded();
    await page.locator('#load-picture-file').setInputFiles({
      name: 'urlaub.png', mimeType: 'image/png', buffer: Buffer.from('not a picture'),
    });
    const message = page.locator('#background-message');
    await message.getByText('Das Bild „urlaub.png“ ist kein PNG- oder JPEG-Bild').waitFor();
    const [button, said] = [await load.boundingBox(), await message.boundingBox()];
    assert.ok(said.y >= button.y && said.y - (button.y + button.height) < 120,
      `the message ${JSON.stringify(said)} beside the button ${JSON.stringify(button)}`);
    assert.ok(said.y + said.height <= 844, 'on the screen');
    assert.equal(await message.getAttribute('role'), 'status');
  } finally {
    await context.close();
  }
});

test('the last visit\'s session is offered back after a reload, never forced, and opens as it was', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    // A session of nothing but time is no work: nothing is offered for it.
    await page.clock.runFor(50);
    await page.reload();
    await page.evaluate(() => window.kieselteich.ready);
    assert.equal(await page.locator('#restore').isVisible(), false, 'nothing to offer');

    await page.getByLabel('Spalt').check();
    await page.mouse.click(...Object.values(await viewPoint(page, 200, 300)));
    await page.clock.runFor(80);
    const left = await snapshot(page);
    await page.reload();
    await page.evaluate(() => window.kieselteich.ready);
    const offer = page.locator('#restore');
    await offer.getByText('Die Sitzung vom letzten Besuch ist noch da.').waitFor();
    // Not forced: the page starts afresh until the reader says so.
    assert.doesNotMatch((await snapshot(page)).scenario, /obstacle slit/);
    await offer.getByRole('button', {name: 'Wiederherstellen'}).click();
    await page.locator('#scenario-message').getByText('Die Sitzung vom letzten Besuch ist wiederhergestellt.').waitFor();
    await page.evaluate(() => window.kieselteich.pause());
    const restored = await snapshot(page);
    assert.ok(restored.scenario.startsWith(left.scenario.replace(/step \d+\n$/, '')), restored.scenario);
    assertSameState(restored, await played(page, restored.scenario), 'the restored session');

    // Declined, it goes.
    await page.getByLabel('Quadrathindernis').check();
    await page.reload();
    await page.evaluate(() => window.kieselteich.ready);
    await offer.getByRole('button', {name: 'Verwerfen'}).click();
    assert.equal(await offer.isVisible(), false);
    await page.reload();
    await page.evaluate(() => window.kieselteich.ready);
    assert.equal(await page.locator('#restore').isVisible(), false, 'declined, it is not offered again');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('"Teilen" hands the link to the phone\'s share sheet where there is one', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {
    ...phone,
    init: () => {
      window.shared = [];
      navigator.share = async (data) => {
        window.shared.push(data);
      };
    },
  });
  try {
    await page.evaluate(() => window.kieselteich.drop(100, 100));
    const share = page.getByRole('button', {name: 'Teilen'});
    await share.scrollIntoViewIfNeeded();
    await share.tap();
    await page.locator('#scenario-message').getByText('Der Link ist geteilt.').waitFor();
    const [{title, url}] = await page.evaluate(() => window.shared);
    assert.equal(title, 'Kieselteich');
    assert.ok(url.startsWith(`${site.url}#s=`), url);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the examples are offered and open as their scenarios', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    const titles = await page.locator('#examples option').allInnerTexts();
    assert.deepEqual(titles, ['Ringe um das Quadrat', 'Eine Welle am Spalt', 'Regen', 'Zwei Quellen',
      'Doppelspalt', 'Einzelspalt', 'Reflexion', 'Stehende Wellen']);
    // One over the texture, and a lesson of the ripple tank: its sources,
    // barrier and open edges as the runner plays them.
    for (const [title, file, word] of [['Eine Welle am Spalt', 'slit.txt', 'obstacle slit'],
      ['Doppelspalt', 'double-slit.txt', 'obstacle barrier']]) {
      await page.locator('#examples').selectOption({label: title});
      await page.getByRole('button', {name: 'Beispiel öffnen'}).click();
      await page.waitForFunction((w) => document.getElementById('pond').scenario.includes(w), word);
      const opened = await snapshot(page);
      const example = await readFile(path.join(rootFolder, 'examples', file), 'utf8');
      assertSameState(await played(page, example), await played(page, opened.scenario), title);
    }
    // The lesson's probe and screen lines place the page's own, as the window's.
    await page.clock.runFor(2400 * 3);
    await page.waitForFunction(() => document.getElementById('pond').screen !== null);
    assert.deepEqual(await page.evaluate(() => {
      const {probe, screen} = document.getElementById('pond');
      return [probe.x, probe.y, screen.from, screen.to];
    }), [190, 128, [175, 40], [175, 215]]);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('full screen shows the pond as large as whole device pixels a cell allow', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {viewport: {width: 1280, height: 720}});
  try {
    const before = await viewBox(page);
    await page.getByRole('button', {name: 'Vollbild'}).click();
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.getByRole('button', {name: 'Vollbild beenden'}).waitFor();
    await page.waitForFunction((width) => {
      const box = document.getElementById('pond').shadowRoot.getElementById('view').getBoundingClientRect();
      return box.width !== width || document.fullscreenElement === null;
    }, before.width, {timeout: 5000}).catch(() => {});
    const {width, height, ratio} = await page.evaluate(() => ({
      width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio,
    }));
    const box = await viewBox(page);
    const k = Math.round(box.width * ratio / 256);
    assert.equal(box.width * ratio, 256 * k, 'whole device pixels a cell');
    assert.ok(256 * (k + 1) > Math.min(width, height) * ratio, `${k} is the largest that fits ${width} x ${height}`);
    await page.getByRole('button', {name: 'Vollbild beenden'}).click();
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
