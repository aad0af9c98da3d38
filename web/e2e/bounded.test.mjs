// The page bounded against long and untrusted input, in Chromium (the cases
// are bounded.mjs's, which Firefox runs too), and what only Chromium's
// driver does: fingers pressing "Schritt", and the recording's line.
import assert from 'node:assert/strict';
import {setTimeout as sleep} from 'node:timers/promises';
import {test} from 'node:test';

import {boundedCases, until} from './bounded.mjs';
import {openPage, useSite} from './fixture.mjs';

const site = useSite();

for (const [name, run] of boundedCases) {
  test(name, async () => {
    const {context, page, errors} = await openPage(site.browser, site.url);
    try {
      await run({page, url: site.url, open: (url) => openPage(site.browser, url)});
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

test('quick taps on "Schritt" are a tick each, and the recording says how long it is or why it is empty', async () => {
  const {context, page, errors} = await openPage(site.browser, site.url, {hasTouch: true});
  try {
    await page.evaluate(() => window.kieselteich.pause());
    const start = await page.evaluate(() => window.kieselteich.ticks);
    await page.locator('#step').scrollIntoViewIfNeeded();
    const box = await page.locator('#step').boundingBox();
    for (let i = 0; i < 10; ++i) {
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await sleep(50);
    }
    await until(page, (ticks) => window.kieselteich.ticks >= ticks + 10, start, 'ten ticks', 5000);
    assert.equal(await page.evaluate(() => window.kieselteich.ticks), start + 10);

    const info = page.locator('#recording-info');
    const record = page.locator('#record');
    await record.click();
    await record.click();
    assert.equal(await info.textContent(), 'Kein GIF zu speichern: Während der Aufnahme stand das Wasser still.');
    assert.equal(await page.locator('#save-gif').isHidden(), true);
    await record.click();
    for (let i = 0; i < 14; ++i) await page.locator('#step').click();
    await until(page, () => /^Aufnahme läuft: [\d,]+ s, 2 Bilder, etwa [\d,]+ MB$/
      .test(document.getElementById('recording-info').textContent), undefined, 'the recording\'s line');
    await record.click();
    assert.equal(await page.locator('#save-gif').isVisible(), true);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
