// The page as an installed app in headless Chromium: the service worker's
// copy of the site (one build at a time, one copy per file, a new build taken
// up at the next load, a silent server given up on), and what installing
// needs (the manifest, its id, icons drawn for their sizes, a maskable one).
// Each test serves its own copy of the built site (scripts/web.sh --build),
// which it may rebuild as the build does.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFile, cp, mkdtemp, readFile, rm} from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {after, test} from 'node:test';

import {openPage, rootFolder, serve, siteFolder, useSite} from './fixture.mjs';

const site = useSite({serving: false});
const folders = [];

after(async () => {
  await Promise.all(folders.map((folder) => rm(folder, {recursive: true, force: true})));
});

// A copy of the built site, served; `rebuild()` writes the service worker
// anew from the copy's files, and their compressed copies, as the build
// does after a file changed.
async function servedCopy() {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'kieselteich-site-'));
  folders.push(folder);
  await cp(siteFolder, folder, {recursive: true});
  const server = await serve(folder);
  // The build's own list of the site's files: the folder may hold files an
  // older build left there.
  const worker = await readFile(path.join(folder, 'service-worker.js'), 'utf8');
  const names = [...worker.matchAll(/\{url: '\.\/([^']+)'/g)].map((match) => match[1]);
  const rebuild = () => {
    execFileSync('cmake', [
      `-DSITE=${folder}`, `-DNAMES=${names.join(',')}`,
      `-DSOURCE=${path.join(rootFolder, 'web/site/service-worker.js')}`,
      `-DOUTPUT=${path.join(folder, 'service-worker.js')}`, '-P', path.join(rootFolder, 'web/site_files.cmake'),
    ]);
    execFileSync(process.execPath, [path.join(rootFolder, 'web/compress.mjs'), folder, 'service-worker.js',
      ...names]);
  };
  return {folder, names, rebuild, ...server};
}

// Opens the site and waits until the service worker has kept it and answers
// the page's requests.
async function firstVisit(url) {
  const opened = await openPage(site.browser, url);
  await opened.page.evaluate(() => navigator.serviceWorker.ready);
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return opened;
}

// The kept copies: {cache name: the paths of its entries' addresses, queries included}.
function keptFiles(page) {
  return page.evaluate(async () => {
    const kept = {};
    for (const name of await caches.keys()) {
      const requests = await (await caches.open(name)).keys();
      kept[name] = requests.map((request) => {
        const address = new URL(request.url);
        return address.pathname + address.search;
      }).sort();
    }
    return kept;
  });
}

// Waits until the site's copies are those of one build other than `old`.
function oneBuildOtherThan(page, old) {
  return page.evaluate(async (oldName) => {
    for (;;) {
      const names = await caches.keys();
      if (names.length === 1 && names[0] !== oldName) return names[0];
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }, old);
}

const buildMark = () => getComputedStyle(document.documentElement).getPropertyValue('--build-mark').trim();

test('the site is kept once per file, whatever the query, and works offline after the first visit', async () => {
  const site = await servedCopy();
  const {context, page, errors} = await firstVisit(site.url);
  try {
    const expected = ['/', ...site.names.map((name) => `/${name}`)].sort();
    const first = await keptFiles(page);
    assert.deepEqual(Object.values(first), [expected]);
    assert.match(Object.keys(first)[0], /^kieselteich-[0-9a-f]{64}$/);

    for (let visit = 0; visit < 20; ++visit) {
      await page.goto(`${site.url}?utm_source=visit${visit}`);
      await page.evaluate(() => window.kieselteich.ready);
    }
    await page.goto(`${site.url}?kernels=plain&utm_source=link`);
    await page.evaluate(() => window.kieselteich.ready);
    assert.deepEqual(await keptFiles(page), first);

    await site.close();
    await context.setOffline(true);
    for (const query of ['', '?kernels=plain', '?utm_source=offline']) {
      await page.goto(site.url + query);
      await page.evaluate(() => window.kieselteich.ready);
      assert.equal(await page.evaluate(() => window.kieselteich.kernels), query === '?kernels=plain' ? 'plain' : 'simd128');
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await site.close();
  }
});

test('a new build is used at the next load, and the old copies go once it is kept', async () => {
  const site = await servedCopy();
  const {context, page, errors} = await firstVisit(site.url);
  try {
    const [oldName] = Object.keys(await keptFiles(page));
    assert.equal(await page.evaluate(buildMark), '');

    await appendFile(path.join(site.folder, 'kieselteich.css'), '\n:root { --build-mark: new; }\n');
    site.rebuild();
    await page.reload();
    await page.evaluate(() => window.kieselteich.ready);
    assert.equal(await page.evaluate(buildMark), 'new', 'the new style at the next load');

    const newName = await oneBuildOtherThan(page, oldName);
    const keptStyle = await page.evaluate(async (name) => {
      const response = await (await caches.open(name)).match('kieselteich.css');
      return response.text();
    }, newName);
    assert.equal(keptStyle, await readFile(path.join(site.folder, 'kieselteich.css'), 'utf8'));

    await site.close();
    await context.setOffline(true);
    await page.reload();
    await page.evaluate(() => window.kieselteich.ready);
    assert.equal(await page.evaluate(buildMark), 'new', 'the new style offline');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await site.close();
  }
});

// A server that takes requests and never answers: without a limit to the
// service worker's patience the page would never load, and the test would
// stop only at its own timeout.
test('a silent server is given up on: the kept copy answers', {timeout: 120_000}, async () => {
  const site = await servedCopy();
  const {context, page, errors} = await firstVisit(site.url);
  try {
    const asked = [];
    await context.route('**/*', (route) => {
      asked.push(new URL(route.request().url()).pathname);
    });
    await page.reload({timeout: 0});
    await page.evaluate(() => window.kieselteich.ready);
    assert.ok(asked.includes('/'), `the server was asked for the page: ${asked}`);
    assert.ok(asked.includes('/kieselteich.js'), `the server was asked for the script: ${asked}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await site.close();
  }
});

// --- Installing ---------------------------------------------------------------

test('the page installs as an app: manifest, id, service worker, and icons of every size', async () => {
  const site = await servedCopy();
  const {context, page, errors} = await firstVisit(site.url);
  try {
    const devtools = await context.newCDPSession(page);
    assert.deepEqual((await devtools.send('Page.getAppManifest')).errors, []);
    // Everything but the test's own browser, which is a private window.
    const {installabilityErrors} = await devtools.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.map(({errorId}) => errorId).filter((id) => id !== 'in-incognito'), []);
    // The app's id is its own, not taken from where it starts.
    const manifest = JSON.parse(await readFile(path.join(site.folder, 'manifest.json'), 'utf8'));
    assert.equal(typeof manifest.id, 'string', 'the manifest has an id');
    assert.equal(new URL(manifest.id, new URL(manifest.start_url, site.url)).href, site.url);
    assert.equal((await devtools.send('Page.getAppId')).appId, site.url);

    // The manifest's icons as the browser decodes them, with their pixels as RGB bytes.
    const icons = (await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
      return Promise.all(manifest.icons.map(async (icon) => {
        const image = await createImageBitmap(await (await fetch(icon.src)).blob());
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const rgba = context.getImageData(0, 0, image.width, image.height).data;
        let text = '';
        for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
        return {...icon, width: image.width, height: image.height, rgb: btoa(text)};
      }));
    })).map((icon) => ({...icon, rgb: new Uint8Array(Buffer.from(icon.rgb, 'base64'))}));
    for (const {src, sizes, width, height} of icons) assert.equal(`${width}x${height}`, sizes, src);
    for (const size of [16, 32, 48, 192, 512]) {
      assert.ok(icons.some(({sizes, purpose}) => sizes === `${size}x${size}` && purpose === undefined),
                `an icon of ${size} pixels`);
    }

    // Drawn at their sizes, not enlarged: an enlarged icon is made of
    // blocks of one colour, a drawn one changes colour across most of them.
    for (const {src, width, rgb} of icons.filter(({width}) => width > 64)) {
      let sameBlocks = 0;
      const at = (x, y) => rgb.subarray(3 * (x + width * y), 3 * (x + width * y) + 3).join();
      for (let y = 0; y < width; y += 2) {
        for (let x = 0; x < width; x += 2) {
          const colour = at(x, y);
          if (at(x + 1, y) === colour && at(x, y + 1) === colour && at(x + 1, y + 1) === colour) ++sameBlocks;
        }
      }
      assert.ok(sameBlocks < width * width / 8, `${src}: ${sameBlocks} of ${width * width / 4} blocks of one colour`);
    }

    // Maskable: water to the very corners, the pebble (grey, where the
    // water is blue) all within the safe zone, 40 % of the size around the middle.
    const maskable = icons.filter(({purpose}) => purpose === 'maskable');
    assert.ok(maskable.some(({width}) => width === 512), 'a maskable icon of 512 pixels');
    for (const {src, width, rgb} of maskable) {
      const pebble = [];
      for (let i = 0; i < width * width; ++i) {
        const [red, , blue] = rgb.subarray(3 * i, 3 * i + 3);
        const x = i % width + 0.5 - width / 2;
        const y = Math.floor(i / width) + 0.5 - width / 2;
        if (red > 90) pebble.push(Math.hypot(x, y));
        else if (Math.abs(x) > width / 2 - 1 && Math.abs(y) > width / 2 - 1) assert.ok(blue > 150, `${src}: water in the corners`);
      }
      assert.ok(pebble.length > 0 && Math.max(...pebble) <= 0.4 * width,
                `${src}: the pebble reaches ${Math.max(...pebble)} from the middle`);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await site.close();
  }
});
