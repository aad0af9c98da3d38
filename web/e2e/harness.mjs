// What the page's tests and the screenshot script share: the site served on
// a free loopback port, Debian's Chromium under playwright-core, and PNG
// decoding with node's own zlib.
import {execFileSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {readFile, writeFile} from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {chromium} from 'playwright-core';

export const rootFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteFolder = path.join(rootFolder, 'build-web/site');
export const cliPath = process.env.KIESELTEICH_CLI ?? path.join(rootFolder, 'build/cli/kieselteich-cli');
export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
};

/// Serves the built site on 127.0.0.1 at a free port; resolves to
/// {url, close()}. close() also ends open connections, as a server that
/// went away would.
export async function serve(root = siteFolder) {
  const server = http.createServer(async (request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    try {
      if (!file.startsWith(root + path.sep)) throw new Error('outside the site');
      const body = await readFile(file);
      response.writeHead(200, {
        'content-type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
        'cache-control': 'no-cache',
      });
      response.end(body);
    } catch {
      response.writeHead(404, {'content-type': 'text/plain'});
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
  args: [
    '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    // Screenshots hold the page's pixels as they are.
    '--force-color-profile=srgb',
  ],
};

/// Debian's Chromium, headless, with nothing of its own fetched.
export function launch() {
  return chromium.launch({...launchOptions, executablePath: chromiumPath});
}

/// Opens `url` in a new context made with `options`, with the console's
/// errors and the page's uncaught exceptions collected in `errors`, and
/// waits until the page runs. With `clock`, the page's time is the test's:
/// it stands still from the page's start until the test runs it. `init`
/// runs in the page before its own scripts.
export async function openPage(browser, url, {clock = false, init, ...options} = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  if (clock) await page.clock.install();
  await page.goto(url);
  await page.evaluate(() => window.kieselteich.ready);
  if (clock) await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  return {context, page, errors};
}

/// Decodes an 8-bit, non-interlaced RGB or RGBA PNG (what the runner and
/// Chromium's screenshots write) into {width, height, rgb}, dropping alpha.
export function decodePng(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!bytes.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  let position = 8;
  let header = null;
  const data = [];
  while (position < bytes.length) {
    const length = bytes.readUInt32BE(position);
    const kind = bytes.toString('latin1', position + 4, position + 8);
    const body = bytes.subarray(position + 8, position + 8 + length);
    if (kind === 'IHDR') {
      header = {
        width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
        colour: body[9], interlace: body[12],
      };
    } else if (kind === 'IDAT') {
      data.push(body);
    } else if (kind === 'IEND') {
      break;
    }
    position += 12 + length;
  }
  const {width, height, depth, colour, interlace} = header;
  if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6)) {
    throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
  }
  const channels = colour === 2 ? 3 : 4;
  const stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rgb = new Uint8Array(width * height * 3);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Uint8Array.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`PNG filter ${filter}`);
      row[i] = (row[i] + predicted) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      rgb.set(row.subarray(x * channels, x * channels + 3), 3 * (x + width * y));
    }
    previous = row;
  }
  return {width, height, rgb};
}

/// Runs the desktop runner on `scenario` in folder `folder` with a frame
/// and the fields saved at its end; resolves to {frame, fields}.
export async function runCli(folder, name, scenario) {
  const file = path.join(folder, `${name}.txt`);
  await writeFile(file, `${scenario}\nsave-frame ${name}-end.png\nsave-fields ${name}-end.bin\n`);
  execFileSync(cliPath, [file], {cwd: folder, stdio: ['ignore', 'ignore', 'pipe']});
  const frame = decodePng(await readFile(path.join(folder, `${name}-end.png`)));
  return {frame: frame.rgb, fields: new Uint8Array(await readFile(path.join(folder, `${name}-end.bin`)))};
}

/// The GIF the runner writes for `scenario` with `options` (['--every', '7'] etc.).
export async function cliGif(folder, name, scenario, options) {
  const file = path.join(folder, `${name}.txt`);
  await writeFile(file, scenario);
  const gif = path.join(folder, `${name}.gif`);
  execFileSync(cliPath, ['--gif', gif, ...options, file], {cwd: folder, stdio: ['ignore', 'ignore', 'pipe']});
  return new Uint8Array(await readFile(gif));
}

const fromBase64 = (text) => new Uint8Array(Buffer.from(text, 'base64'));

/// kieselteich.snapshot() on `page` (playwright's or puppeteer's), its bytes
/// carried across as base64.
export async function snapshot(page) {
  const taken = await page.evaluate(async () => {
    const encode = (bytes) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
    const {scenario, frame, fields} = await window.kieselteich.snapshot();
    return {scenario, frame: encode(frame), fields: encode(fields)};
  });
  return {scenario: taken.scenario, frame: fromBase64(taken.frame), fields: fromBase64(taken.fields)};
}

/// kieselteich.gif(scenario, options) on `page`: {gif, type}, or {error, type}.
export async function pageGif(page, scenario, options) {
  const result = await page.evaluate(async ([text, choice]) => {
    try {
      const gif = await window.kieselteich.gif(text, choice);
      return {gif: btoa(Array.from(gif, (b) => String.fromCharCode(b)).join('')),
              type: gif.constructor.name};
    } catch (error) {
      return {error: error.message, type: error.constructor.name};
    }
  }, [scenario, options]);
  return result.error === undefined ? {gif: fromBase64(result.gif), type: result.type} : result;
}

/// The runner's complaint about a bad scenario: its standard error, and the
/// name of the scenario file it put before the line.
export async function cliError(folder, name, scenario) {
  const file = path.join(folder, `${name}.txt`);
  await writeFile(file, scenario);
  try {
    execFileSync(cliPath, [file], {cwd: folder, stdio: ['ignore', 'ignore', 'pipe']});
  } catch (error) {
    return {status: error.status, stderr: error.stderr.toString(), file};
  }
  return {status: 0, stderr: '', file};
}

// The view's 256 x 256 pixels as RGB bytes, as the canvas holds them.
export async function viewPixels(page) {
  const encoded = await page.evaluate(() => {
    const canvas = document.getElementById('view');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return btoa(text);
  });
  return new Uint8Array(Buffer.from(encoded, 'base64'));
}

// Why the comparisons with the desktop runner are skipped, or false when it is built.
export const noCli = existsSync(cliPath) ? false
  : `the desktop runner is not built (${cliPath}): cmake --build build --target kieselteich-cli`;
