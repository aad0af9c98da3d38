// What the page's tests, the screenshots and the CPU measurement stand on:
// the built site served on a free loopback port, Debian's Chromium under
// playwright-core and Debian's Firefox ESR under puppeteer-core (neither
// downloads a browser), pages opened in them, and a test file's set-up and
// tidying of all that.
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {mkdir, mkdtemp, readFile, rm, writeFile} from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';

import {chromium} from 'playwright-core';
import puppeteer from 'puppeteer-core';

export const rootFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteFolder = path.join(rootFolder, 'build-web/site');
export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
export const firefoxPath = process.env.FIREFOX ?? '/usr/bin/firefox-esr';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.txt': 'text/plain; charset=utf-8',
};

/// Serves the folder `root` (the built site) on 127.0.0.1 at a free port,
/// as web/serve.py does: each file's compressed copy beside it (FILE.br,
/// FILE.gz) where the browser takes it. `headers` go with every answer
/// (CORS's, say); `sent`, an array, hears of each file sent as {path,
/// bytes, encoding}. Resolves to {url, close()}; close() also ends open
/// connections, as a server that went away would.
export async function serve(root = siteFolder, {headers = {}, sent} = {}) {
  const server = http.createServer(async (request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    const accepted = request.headers['accept-encoding'] ?? '';
    try {
      if (!file.startsWith(root + path.sep)) throw new Error('outside the site');
      const type = {'content-type': contentTypes[path.extname(file)] ?? 'application/octet-stream'};
      for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
        if (!accepted.includes(encoding) || !existsSync(file + suffix)) continue;
        const body = await readFile(file + suffix);
        response.writeHead(200, {...type, 'content-encoding': encoding, 'cache-control': 'no-cache',
                                 'vary': 'Accept-Encoding', ...headers});
        response.end(body);
        sent?.push({path: name, bytes: body.length, encoding});
        return;
      }
      const body = await readFile(file);
      sent?.push({path: name, bytes: body.length, encoding: 'identity'});
      response.writeHead(200, {...type, 'cache-control': 'no-cache', ...headers});
      response.end(body);
    } catch {
      response.writeHead(404, {'content-type': 'text/plain', ...headers});
      response.end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

export const launchOptions = {
  executablePath: chromiumPath,
  args: [
    '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    // Screenshots hold the page's pixels as they are.
    '--force-color-profile=srgb',
  ],
};

/// Debian's Chromium, headless, with nothing of its own fetched; `switches`
/// for what a context cannot set.
export function launch(...switches) {
  return chromium.launch({...launchOptions, args: [...launchOptions.args, ...switches]});
}

/// Debian's Firefox ESR, headless, over WebDriver BiDi.
export function launchFirefox() {
  return puppeteer.launch({browser: 'firefox', executablePath: firefoxPath, headless: true});
}

/// Opens `url` in Chromium in a new context made with `options`, with the
/// console's errors and the page's uncaught exceptions collected in
/// `errors`, and waits until the page runs. With `clock`, the page's time
/// is the test's: it stands still from the page's start until the test
/// runs it. `init` runs in the page before its own scripts.
export async function openPage(browser, url, {clock = false, init, ...options} = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  const errors = collectErrors(page);
  if (clock) await page.clock.install();
  await page.goto(url);
  await page.evaluate(() => window.kieselteich.ready);
  if (clock) await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  return {context, page, errors};
}

// The console's errors and the page's uncaught exceptions, from now on.
function collectErrors(page) {
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  return errors;
}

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

/// Opens `url` in Firefox in a new private window, as openPage() does;
/// window.holdFrames() and window.letFramesRun() hold the page's animation
/// frames and let them run again.
export async function openFirefoxPage(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.evaluateOnNewDocument(framesToHold);
  await page.goto(url);
  await page.evaluate(() => window.kieselteich.ready);
  return {context, page, errors};
}

/// Runs `use(context)` on a Chromium context made with `options` whose
/// profile sets a minimum font size of `minimumFontPx`, as a reader who
/// needs large letters does.
export async function withMinimumFont(minimumFontPx, options, use) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'kieselteich-profile-'));
  try {
    await mkdir(path.join(profile, 'Default'));
    await writeFile(path.join(profile, 'Default', 'Preferences'), JSON.stringify({
      webkit: {webprefs: {minimum_font_size: minimumFontPx, minimum_logical_font_size: minimumFontPx}},
    }));
    const context = await chromium.launchPersistentContext(profile, {...launchOptions, ...options});
    try {
      await use(context);
    } finally {
      await context.close();
    }
  } finally {
    await rm(profile, {recursive: true, force: true});
  }
}

/// A test file's set-up: before its tests, the built site served (unless
/// `serving` is false), `browser` launched ('chromium', 'firefox' or null)
/// and, with `folder`, a temporary folder of that name for the runner's
/// files; after them, all of it gone. Returns {url, server, browser,
/// folder}, filled in before the first test.
export function useSite({browser = 'chromium', folder, serving = true} = {}) {
  const site = {};
  before(async () => {
    assert.ok(existsSync(path.join(siteFolder, 'index.html')),
      `no site in ${siteFolder}: bash scripts/web.sh --build`);
    if (browser === 'firefox') {
      assert.ok(existsSync(firefoxPath), `no Firefox at ${firefoxPath}: bash scripts/setup-debian.sh --web-tests`);
    }
    if (serving) {
      site.server = await serve();
      site.url = site.server.url;
    }
    if (browser) site.browser = await (browser === 'firefox' ? launchFirefox() : launch());
    if (folder) site.folder = await mkdtemp(path.join(os.tmpdir(), `kieselteich-${folder}-`));
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.close();
    if (site.folder) await rm(site.folder, {recursive: true, force: true});
  });
  return site;
}
