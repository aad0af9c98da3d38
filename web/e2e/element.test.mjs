// <kiesel-teich> on a consumer's page in headless Chromium (element.mjs's
// cases, which Firefox runs too), and the package imported where there is
// no window. Build the site and the package first (scripts/web.sh --build);
// the comparisons with the runner need build/cli/kieselteich-cli.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {elementCases, importWithoutWindow, sharedConsumer} from './element.mjs';
import {useSite} from './fixture.mjs';

const site = useSite({serving: false});

// A page of the consumer's, with what the cases ask of Chromium.
async function open(url, {reducedMotion = false} = {}) {
  const context = await site.browser.newContext({reducedMotion: reducedMotion ? 'reduce' : 'no-preference'});
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  // The script heap after a collection, and the page's listeners and nodes.
  const metrics = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    const {metrics: list} = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(list.map(({name, value}) => [name, value]));
  };
  return {page, errors, metrics, close: () => context.close()};
}

const theConsumer = sharedConsumer(open);

for (const [name, run] of elementCases) {
  test(name, {timeout: 300_000}, async () => run({browser: 'chromium', open, consumer: await theConsumer()}));
}

test('the package imports where there is no window: it defines nothing and throws nothing', async () => {
  assert.deepEqual(JSON.parse(importWithoutWindow((await theConsumer()).folder)),
    {KieselTeich: 'undefined', tagName: 'kiesel-teich', defined: 'undefined', window: 'undefined'});
});
