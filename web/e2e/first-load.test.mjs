// The first load stays light: the site, and a consumer's page of one
// <kiesel-teich>, fetch at most 100 KB of module, glue, scripts, style and
// page, compressed as the server sends them, until they run. Build the
// site and the package first (scripts/web.sh --build).
import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {consumerSite} from './element.mjs';
import {serve, useSite} from './fixture.mjs';
import {firstLoad} from './first-load.mjs';

const site = useSite({serving: false});
const closing = [];
after(() => Promise.all(closing.map((close) => close())));

const mostBytes = 100_000;

test('the site and a page of one element load in at most 100 KB, with Brotli and with gzip', async () => {
  const sent = [];
  const server = await serve(undefined, {sent});
  closing.push(() => server.close());
  const consumer = await consumerSite();
  closing.push(() => consumer.close());
  for (const encoding of ['br', 'gzip']) {
    const pages = [
      ['the site', await firstLoad(site.browser, server.url, sent, encoding, () => window.kieselteich.ready)],
      ['a page of one element', await firstLoad(site.browser, `${consumer.url}one.html`, consumer.sent, encoding,
        () => document.getElementById('pond').ready)],
    ];
    for (const [what, load] of pages) {
      assert.ok(load.files.some(({path}) => path.endsWith('.wasm')), `${what}: the module came`);
      assert.ok(load.files.every(({path, encoding: sentAs}) => sentAs !== 'identity' || path.endsWith('.png')),
        `${what}: every file compressed`);
      assert.ok(load.total <= mostBytes, `${what} with ${encoding}: ${load.total} bytes ` +
        `(${JSON.stringify(load.files)})`);
      // Neither the decoder nor the encoder comes before they are needed.
      assert.ok(!load.files.some(({path}) => path.includes('tools')), `${what}: no tools module`);
    }
  }
});
