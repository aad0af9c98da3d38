// The ripple tank on the page in headless Chromium: its group loaded only
// when opened; sources placed and dragged by the mouse and the keys, the
// page's scenario replayed by the runner; the tank's controls written
// down and undone; the probe's and the screen's CSV as the runner's
// `probe` and `screen` write them; slow motion; the overlays beside the
// water's pixels; on a phone the pond in view and the erase tool taking a
// source away. Build the site first (scripts/web.sh --build); the
// comparisons with the runner need build/cli/kieselteich-cli.
import assert from 'node:assert/strict';
import {readFile, writeFile} from 'node:fs/promises';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {test} from 'node:test';

import {
  assertRunnerGives, assertSameState, cliPath, noCli, played, snapshot, viewPixels, viewPoint,
} from './assertions.mjs';
import {openPage, useSite} from './fixture.mjs';

const site = useSite({folder: 'tank'});

const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};

const pondOf = (page, use, argument) => page.evaluate(use, argument);
const tankOf = (page) => pondOf(page, () => document.getElementById('pond').tank);
const scenarioOf = async (page) => (await snapshot(page)).scenario;
// The scenario's lines but its steps.
const linesOf = (scenario) => scenario.trimEnd().split('\n').filter((line) => !line.startsWith('step'));

// Opens the tank's group and waits for its controls.
async function openTank(page, {tap = false} = {}) {
  const heading = page.locator('#tank-heading');
  await (tap ? heading.tap() : heading.click());
  await page.locator('#tool-sources').waitFor();
}

// The mouse pressed at view position `from`, moved through `through` and
// released: a press, a drag.
async function drag(page, from, ...through) {
  const start = await viewPoint(page, ...from);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  for (const point of through) {
    const to = await viewPoint(page, ...point);
    await page.mouse.move(to.x, to.y, {steps: 4});
  }
  await page.mouse.up();
}

// The runner's CSV of `command` (its `probe` or `screen` line without the
// file) after `before`, for its ticks.
async function cliCsv(name, before, command, ticks) {
  const file = path.join(site.folder, `${name}.txt`);
  await writeFile(file, `${before}${command} ${ticks} ${name}.csv\nstep ${ticks}\n`);
  execFileSync(cliPath, [file], {cwd: site.folder, stdio: ['ignore', 'ignore', 'pipe']});
  return readFile(path.join(site.folder, `${name}.csv`), 'utf8');
}

// Downloads what clicking `name`'s button gives, as text.
async function downloaded(page, name) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', {name}).click(),
  ]);
  return {name: download.suggestedFilename(), text: await readFile(await download.path(), 'utf8')};
}

test('the tank\'s group is closed and not loaded until it is opened; opened, its tools and overlays come, closed they go', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    // (The page's clock is the test's, and its performance timeline with it.)
    const requested = [];
    page.on('request', (request) => requested.push(new URL(request.url()).pathname.split('/').pop()));
    const loaded = () => requested.filter((name) => name.startsWith('tank'));
    assert.equal(await page.locator('#tank-group').getAttribute('open'), null, 'closed');
    assert.equal(await page.locator('#tank-heading').innerText(), 'Wellenwanne');
    assert.deepEqual(loaded(), [], 'none of the tank\'s modules at first');
    assert.equal(await page.locator('#tools input').count(), 3, 'the first tools alone');
    await page.mouse.click(...Object.values(await viewPoint(page, 200, 200)));
    assert.deepEqual(linesOf(await scenarioOf(page)).slice(-2), ['press 200 200', 'release'], 'a press drops as before');

    await openTank(page);
    assert.deepEqual(loaded().sort(), ['tank-graphs.js', 'tank-overlay.js', 'tank-table.js', 'tank.css', 'tank.js']);
    assert.deepEqual(await page.locator('#tools input').evaluateAll((inputs) => inputs.map((input) => input.value)),
      ['drops', 'walls', 'erase', 'sources', 'probe', 'screen']);
    for (const label of ['Periode', 'Amplitude', 'Phase', 'Spaltbreite', 'Spaltabstand']) {
      assert.equal(await page.getByRole('spinbutton', {name: label}).count(), 1, label);
    }
    assert.equal(await page.getByLabel('Zeitlupe').inputValue(), '1');
    await page.getByLabel('Messpunkt setzen').check();
    assert.equal(await page.locator('#hint').innerText(),
      'Klicken setzt den Messpunkt, rechte Taste oder ⇧ entfernt ihn.', 'the hint follows the tool');
    await page.mouse.click(...Object.values(await viewPoint(page, 100, 60)));
    await page.clock.runFor(30);
    assert.deepEqual(await pondOf(page, () => {
      const {probe} = document.getElementById('pond');
      return [probe.x, probe.y];
    }), [50, 30]);
    assert.equal(await page.locator('#probe-graph figcaption').innerText(), 'Höhe bei (50, 30) über die Zeit');
    assert.equal(await page.locator('#screen-graph figcaption').innerText(), 'Kein Schirm gezogen.');
    const overlay = page.locator('#tank-overlay');
    assert.match(await overlay.locator('.tank-clock').textContent(), /^[\d.]+ Takte? · \d+,\d{3} s$/);
    assert.equal(await overlay.locator('.tank-ruler text').textContent(), '50 Zellen');
    assert.equal(await overlay.getAttribute('display'), 'inline');

    await page.locator('#tank-heading').click();
    // (The group's toggle event comes in a task after the click.)
    await page.locator('#tool-probe').waitFor({state: 'hidden'});
    assert.equal(await overlay.getAttribute('display'), 'none', 'the overlays go with the group');
    assert.equal(await pondOf(page, () => document.getElementById('pond').tool), 'drops');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a scenario whose tool is the tank\'s opens the group with that tool; the barrier chosen, Tab still reaches the obstacles', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url);
  try {
    // As a link or a restored session plays its lines.
    await page.evaluate(() => window.kieselteich.play('source 100 128 20 30\ntool probe\nstep 5'));
    await page.locator('#tool-probe').waitFor();
    assert.equal(await page.locator('#tank-group').getAttribute('open'), '', 'the group opened');
    assert.equal(await page.getByLabel('Messpunkt setzen').isChecked(), true);
    assert.equal(await page.locator('#hint').innerText(),
      'Klicken setzt den Messpunkt, rechte Taste oder ⇧ entfernt ihn.');

    await page.getByLabel('Spaltblende').check();
    await page.locator('#tank-heading').click();
    await page.locator('#tool-probe').waitFor({state: 'hidden'});
    await page.getByRole('spinbutton', {name: 'Dämpfung'}).focus();
    const reached = [];
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => document.activeElement.name));
    }
    assert.ok(reached.includes('obstacle'), `an obstacle's radio among ${reached}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('sources placed and dragged by the mouse and by the keys, written down as the runner replays them, beside the water\'s pixels', async (t) => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    await openTank(page);
    await page.getByLabel('Quellen setzen').check();
    await drag(page, [100, 200], [120, 210], [140, 220]);
    await page.clock.runFor(40);
    assert.deepEqual((await tankOf(page)).sources, [{x: 70, y: 110}], 'placed at the press, dragged to the release');
    // A second press near it grabs it rather than placing another.
    await drag(page, [142, 224], [200, 260]);
    assert.deepEqual((await tankOf(page)).sources, [{x: 100, y: 130}], 'grabbed and dragged');

    await page.locator('#view').focus();
    for (const key of ['ArrowRight', 'ArrowRight', 'Shift+ArrowDown']) await page.keyboard.press(key);
    await page.keyboard.down(' ');
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowLeft']) await page.keyboard.press(key);
    await page.keyboard.up(' ');
    await page.clock.runFor(60);
    assert.deepEqual((await tankOf(page)).sources, [{x: 100, y: 130}, {x: 129, y: 146}],
      'placed at the cursor and dragged by its keys');
    assert.deepEqual(await page.locator('#tank-overlay .tank-sources circle').evaluateAll(
      (rings) => rings.map((ring) => [ring.getAttribute('cx'), ring.getAttribute('cy')])),
    [['100.5', '130.5'], ['129.5', '146.5']], 'the overlay rings them');
    await page.keyboard.press('Shift+Space');
    await page.clock.runFor(30);
    assert.deepEqual((await tankOf(page)).sources, [{x: 100, y: 130}], 'Shift takes the nearest away');

    const session = await snapshot(page);
    const lines = linesOf(session.scenario);
    assert.ok(lines.includes('tool sources'), session.scenario);
    assert.ok(lines.includes('source 70 110 20 30'), session.scenario);
    assert.ok(lines.includes('unsource 129 146'), session.scenario);
    // The view shows the water alone: the overlay is over it, not in it.
    assert.deepEqual(await viewPixels(page), session.frame, 'the view\'s pixels');
    assertSameState(await played(page, session.scenario), session, 'play()');
    if (noCli) {
      t.diagnostic(`not compared with the runner: ${noCli}`);
    } else {
      await assertRunnerGives(site.folder, 'sources', session.scenario, session, 'the runner');
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the tank\'s controls are written down as their lines, and undo brings back what was', {skip: noCli}, async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    await openTank(page);
    await page.getByLabel('Quellen setzen').check();
    await page.mouse.click(...Object.values(await viewPoint(page, 200, 256)));
    const start = await tankOf(page);
    const last = async () => linesOf(await scenarioOf(page)).at(-1);

    await page.getByRole('spinbutton', {name: 'Periode'}).press('ArrowUp');
    assert.equal(await last(), 'source 100 128 21 30', 'the period drives the source');
    await page.getByRole('spinbutton', {name: 'Amplitude'}).press('PageDown');
    assert.equal(await last(), 'source 100 128 21 20');
    await page.getByLabel('Ebene Welle').selectOption('left');
    assert.equal(await last(), 'wave left 21 20');
    await page.getByLabel('Ränder').selectOption('open');
    assert.equal(await last(), 'edges open');
    await page.getByLabel('Spaltblende').check();
    assert.equal(await last(), 'obstacle barrier');
    await page.getByRole('spinbutton', {name: 'Spaltbreite'}).press('ArrowUp');
    assert.equal(await last(), 'barrier 96 2 7 30');
    await page.getByRole('spinbutton', {name: 'Lage'}).press('Home');
    assert.equal(await last(), 'barrier 2 2 7 30');
    await page.clock.runFor(60);
    const changed = await snapshot(page);
    await assertRunnerGives(site.folder, 'controls', changed.scenario, changed, 'the controls replayed');

    const undo = page.getByRole('button', {name: 'Rückgängig'});
    for (let i = 0; i < 7; ++i) await undo.click();
    const tank = await tankOf(page);
    assert.deepEqual([tank.wave, tank.edges, tank.barrier, tank.sources],
      [start.wave, start.edges, start.barrier, start.sources], 'undone');
    assert.equal(await page.getByLabel('Ebene Welle').inputValue(), 'none', 'the controls show it');
    assert.equal(await page.getByLabel('Ränder').inputValue(), 'mirroring');
    assert.equal(await page.getByLabel('Spaltblende').isChecked(), false);
    assert.equal(await page.getByRole('spinbutton', {name: 'Spaltbreite'}).innerText(), '6');
    const lines = linesOf(await scenarioOf(page));
    for (const line of ['source 100 128 20 30', 'wave none 20 30', 'edges mirroring', 'obstacle none']) {
      assert.ok(lines.includes(line), `undone as "${line}"`);
    }
    await undo.click();
    assert.deepEqual((await tankOf(page)).sources, [], 'the placed source undone');
    await page.clock.runFor(30);
    const undone = await snapshot(page);
    await assertRunnerGives(site.folder, 'undone', undone.scenario, undone, 'the undoing replayed');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the probe\'s and the screen\'s CSV files are what the runner\'s probe and screen write for the same session', {skip: noCli}, async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    await openTank(page);
    await page.getByLabel('Quellen setzen').check();
    await page.mouse.click(...Object.values(await viewPoint(page, 256, 256)));
    await page.clock.runFor(60);
    await page.getByRole('button', {name: 'Anhalten'}).click();
    await page.getByLabel('Messpunkt setzen').check();
    await page.mouse.click(...Object.values(await viewPoint(page, 300, 270)));
    await page.getByLabel('Schirm ziehen').check();
    const before = await scenarioOf(page);
    assert.match(before, /tool probe\nplace-probe 150 135\ntool screen\n$/, 'the probe is written where it stands');
    await drag(page, [100, 60], [400, 90]);
    assert.equal(await scenarioOf(page), `${before}place-screen 50 30 200 45\n`,
      'the screen\'s drag as one line, where it ended');
    const ticks = 23;
    await page.getByRole('button', {name: 'Schritt'}).click();
    await page.clock.runFor(20);
    assert.equal(await page.locator('#screen-graph figcaption').innerText(), 'mittlere Intensität über 1 Takt');
    for (let i = 1; i < ticks; ++i) await page.getByRole('button', {name: 'Schritt'}).click();
    await page.clock.runFor(20);

    const probeFile = await downloaded(page, 'Messpunkt als CSV speichern');
    assert.equal(probeFile.name, 'messpunkt.csv');
    assert.equal(probeFile.text.split('\n')[0], 'tick,height');
    assert.equal(probeFile.text.trimEnd().split('\n').length, 1 + ticks);
    assert.equal(probeFile.text, await cliCsv('probe', before, 'probe 150 135', ticks));
    const screenFile = await downloaded(page, 'Schirm als CSV speichern');
    assert.equal(screenFile.name, 'schirm.csv');
    assert.equal(screenFile.text, await cliCsv('screen', before, 'screen 50 30 200 45', ticks));
    assert.equal(await page.locator('#screen-graph figcaption').innerText(), `mittlere Intensität über ${ticks} Takte`);

    // Taken away by the tool's Shift press, the probe has no file.
    await page.getByLabel('Messpunkt setzen').check();
    const probe = await viewPoint(page, 20, 20);
    await page.keyboard.down('Shift');
    await page.mouse.click(probe.x, probe.y);
    await page.keyboard.up('Shift');
    assert.equal(await pondOf(page, () => document.getElementById('pond').probe), null);
    await page.clock.runFor(20);
    assert.equal(await page.locator('#probe-graph figcaption').innerText(), 'Kein Messpunkt gesetzt.');
    assert.equal(await page.getByRole('button', {name: 'Messpunkt als CSV speichern'}).isDisabled(), true);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a press that finds the most sources standing says why, by the mouse and the keys; one that removes says nothing', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    await openTank(page);
    await page.getByLabel('Quellen setzen').check();
    const click = async (x, y, options) => page.mouse.click(...Object.values(await viewPoint(page, x, y)), options);
    const message = () => page.locator('#tank-message').innerText();
    const full = 'Es stehen schon 16 Quellen im Wasser; eine muss erst weg.';
    for (let i = 0; i < 16; ++i) await click(50 + 100 * (i % 4), 50 + 100 * Math.floor(i / 4));
    assert.equal(await message(), '');
    await click(470, 470);
    assert.equal(await message(), full, 'a 17th by the mouse');
    await click(50, 50, {button: 'right'});
    assert.equal(await message(), '', 'a removing press');
    await click(470, 470);
    assert.equal(await message(), '', 'the 16th again');
    assert.equal(await pondOf(page, () => document.getElementById('pond').tank.sources.length), 16);
    // The keys' cursor starts at the middle cell, no source within reach.
    await page.evaluate(() => document.getElementById('pond').focus());
    await page.keyboard.press(' ');
    assert.equal(await message(), full, 'a 17th by the keys');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('slow motion runs fewer ticks in the same time, and the tank\'s clock counts them', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true});
  try {
    await openTank(page);
    await page.getByLabel('Quellen setzen').check();
    await page.mouse.click(...Object.values(await viewPoint(page, 256, 256)));
    const ticksIn = async (ms) => {
      const start = await pondOf(page, () => window.kieselteich.ticks);
      await page.clock.runFor(ms);
      return (await pondOf(page, () => window.kieselteich.ticks)) - start;
    };
    await ticksIn(50);
    const counts = {};
    for (const [factor, label] of [['1', 'aus'], ['10', '1 : 10'], ['100', '1 : 100'], ['1', 'aus']]) {
      await page.getByLabel('Zeitlupe').selectOption({label});
      assert.equal(await pondOf(page, () => document.getElementById('pond').slowMotion), Number(factor));
      counts[label] = await ticksIn(1200);
    }
    assert.ok(counts['1 : 10'] < counts.aus && counts['1 : 100'] < counts['1 : 10'] && counts['1 : 100'] > 0,
      JSON.stringify(counts));
    const ticks = await pondOf(page, () => document.getElementById('pond').sessionTicks);
    await page.clock.runFor(20);
    const clock = await page.locator('#tank-overlay .tank-clock').textContent();
    const [shownTicks, seconds] = clock.match(/^([\d.]+) Takte · (\d+,\d{3}) s$/).slice(1);
    const shown = Number(shownTicks.replaceAll('.', ''));
    assert.ok(shown >= ticks, clock);
    assert.equal(seconds, (shown * 3 / 1000).toFixed(3).replace('.', ','), 'seconds at 3 ms a tick');
    assert.ok(!(await scenarioOf(page)).includes('slow'), 'slow motion is the timer\'s, not the water\'s');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('on a phone the tank\'s group keeps the pond in view, and "Radieren" takes a source away with a tap', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {clock: true, ...phone});
  try {
    await page.locator('#tank-heading').scrollIntoViewIfNeeded();
    await openTank(page, {tap: true});
    const pondInView = () => page.evaluate(() => {
      const box = document.getElementById('pond').shadowRoot.getElementById('view').getBoundingClientRect();
      return box.top >= -0.5 && box.left >= -0.5 && box.bottom <= window.innerHeight + 0.5 &&
        box.right <= window.innerWidth + 0.5;
    });
    for (const control of [page.getByLabel('Quellen setzen'), page.locator('#tank-period-up'),
      page.getByLabel('Spaltblende'), page.locator('#tank-slitSpacing-down'),
      page.getByRole('button', {name: 'Schirm als CSV speichern'})]) {
      await control.scrollIntoViewIfNeeded();
      if (await control.isEnabled()) await control.tap();
      assert.ok(await pondInView(), 'the pond in view');
    }
    await page.getByLabel('Quellen setzen').tap();
    const at = await viewPoint(page, 300, 300);
    await page.touchscreen.tap(at.x, at.y);
    await page.clock.runFor(30);
    assert.deepEqual((await tankOf(page)).sources, [{x: 150, y: 150}], 'a tap places a source');
    await page.getByLabel('Radieren').tap();
    const near = await viewPoint(page, 304, 296);
    await page.touchscreen.tap(near.x, near.y);
    await page.clock.runFor(30);
    assert.deepEqual((await tankOf(page)).sources, [], 'a tap with "Radieren" near it takes it away');
    const session = await snapshot(page);
    assert.equal(linesOf(session.scenario).at(-1), 'tool walls');
    assert.ok(linesOf(session.scenario).includes('unsource 150 150'));
    assertSameState(await played(page, session.scenario), session, 'play()');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
