// What the page's tests compare, and how: bytes and pictures, the page's
// view, play(), snapshot() and gif() read across from the page (playwright's
// or puppeteer's), and the desktop runner's files for the same scenario.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {readFile, writeFile} from 'node:fs/promises';
import path from 'node:path';
import zlib from 'node:zlib';

import {rootFolder} from './fixture.mjs';

export const cliPath = process.env.KIESELTEICH_CLI ?? path.join(rootFolder, 'build/cli/kieselteich-cli');

// Why the comparisons with the desktop runner are skipped, or false when it is built.
export const noCli = existsSync(cliPath) ? false
  : `the desktop runner is not built (${cliPath}): cmake --build build --target kieselteich-cli`;

// --- Bytes --------------------------------------------------------------------------

/// Fails naming the first byte where two byte arrays differ.
export function assertSameBytes(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: sizes`);
  const first = actual.findIndex((byte, i) => byte !== expected[i]);
  assert.equal(first, -1, `${what}: byte ${first} is ${actual[first]}, expected ${expected[first]}`);
}

/// Fails naming the first pixel where two 256 x 256 RGB pictures differ.
export function assertSamePicture(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: sizes`);
  for (let i = 0; i < expected.length; ++i) {
    if (actual[i] !== expected[i]) {
      const pixel = Math.floor(i / 3);
      const at = (p) => Array.from(p.subarray(3 * pixel, 3 * pixel + 3)).join(', ');
      assert.fail(`${what}: pixel (${pixel % 256}, ${Math.floor(pixel / 256)}) is ` +
                  `(${at(actual)}), expected (${at(expected)})`);
    }
  }
}

/// Two states, {frame, fields}, the same byte for byte.
export function assertSameState(actual, expected, what) {
  assertSameBytes(actual.frame, expected.frame, `${what}: the frame`);
  assertSameBytes(actual.fields, expected.fields, `${what}: the fields`);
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

// --- The desktop runner --------------------------------------------------------------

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

/// The runner's complaint as the page words it: "LINE: message".
export async function cliMessage(folder, name, scenario) {
  const cli = await cliError(folder, name, scenario);
  return cli.stderr.trimEnd().replace(`${cli.file}:`, '');
}

// --- The page --------------------------------------------------------------------------

const fromBase64 = (text) => new Uint8Array(Buffer.from(text, 'base64'));

/// The page's <kiesel-teich>'s view, the canvas in its shadow root, found
/// in the page (a function to evaluate there).
export const pageView = () => document.querySelector('kiesel-teich').shadowRoot.getElementById('view');

/// Where the view is on the page: its box in CSS pixels, as laid out.
export async function viewBox(page) {
  return page.evaluate(() => {
    const box = document.querySelector('kiesel-teich').shadowRoot.getElementById('view').getBoundingClientRect();
    return {x: box.x, y: box.y, width: box.width, height: box.height};
  });
}

/// In the page: the view's cells (the canvas of the element with `id`, or of
/// the first one) as RGB bytes in base64, and the element's ticks. The
/// canvas holds each cell as a block of k x k pixels of one colour, k its
/// size over 256; a block of more than one colour throws.
export function viewCellsInPage(id) {
  const element = id ? document.getElementById(id) : document.querySelector('kiesel-teich');
  const canvas = element.shadowRoot.getElementById('view');
  const k = canvas.width / 256;
  const rgba = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.buffer);
  let text = '';
  for (let y = 0; y < 256; ++y) {
    for (let x = 0; x < 256; ++x) {
      const first = rgba[k * x + canvas.width * k * y];
      for (let i = 0; i < k * k; ++i) {
        if (rgba[k * x + i % k + canvas.width * (k * y + Math.floor(i / k))] !== first) {
          throw new Error(`the view's cell (${x}, ${y}) is not one colour`);
        }
      }
      text += String.fromCharCode(first & 255, (first >> 8) & 255, (first >> 16) & 255);
    }
  }
  return {ticks: element.ticks, encoded: btoa(text)};
}

/// The view's 256 x 256 cells as RGB bytes, as the canvas holds them.
export async function viewPixels(page) {
  return fromBase64((await page.evaluate(viewCellsInPage, null)).encoded);
}

/// Where the centre of view position (x, y) (0 to 511) is on the page, in
/// CSS pixels; with `whole`, a point on whole CSS pixels inside it, as
/// Firefox gives fingers. (Playwright's pages and puppeteer's alike.)
export async function viewPoint(page, x, y, {whole = false} = {}) {
  const box = await viewBox(page);
  const scale = box.width / 512;
  if (whole) return {x: Math.ceil(box.x + x * scale), y: Math.ceil(box.y + y * scale)};
  return {x: box.x + (x + 0.5) * scale, y: box.y + (y + 0.5) * scale};
}

/// kieselteich.play(scenario)'s {frame, fields}, checked to be Uint8Arrays
/// of a picture's and two fields' sizes, or its error as {error, type}.
export async function played(page, scenario) {
  const result = await page.evaluate(async (text) => {
    const encode = (bytes) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
    try {
      const {frame, fields} = await window.kieselteich.play(text);
      return {frame: encode(frame), fields: encode(fields), frameSize: frame.length,
              fieldsSize: fields.length, types: [frame.constructor.name, fields.constructor.name]};
    } catch (error) {
      return {error: error.message, runnerMessage: error.runnerMessage, type: error.constructor.name};
    }
  }, scenario);
  if (result.error !== undefined) return result;
  assert.deepEqual(result.types, ['Uint8Array', 'Uint8Array']);
  assert.equal(result.frameSize, 256 * 256 * 3);
  assert.equal(result.fieldsSize, 2 * 65536);
  return {frame: fromBase64(result.frame), fields: fromBase64(result.fields)};
}

/// kieselteich.snapshot() on `page`, its bytes carried across as base64.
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
      return {error: error.message, runnerMessage: error.runnerMessage, type: error.constructor.name};
    }
  }, [scenario, options]);
  return result.error === undefined ? {gif: fromBase64(result.gif), type: result.type} : result;
}

// --- The page against the runner ------------------------------------------------------

/// `state` ({frame, fields}) is what the runner gives for `scenario`.
export async function assertRunnerGives(folder, name, scenario, state, what) {
  assertSameState(await runCli(folder, name, scenario), state, what);
}

/// play(scenario) on `page` gives the runner's frame and fields; resolves
/// to them.
export async function assertPlaysAsRunner(page, folder, name, scenario) {
  const result = await played(page, scenario);
  assert.equal(result.error, undefined, `${name}: ${result.error}`);
  const cli = await runCli(folder, name, scenario);
  assertSamePicture(result.frame, cli.frame, `${name}: the frame`);
  assertSameBytes(result.fields, cli.fields, `${name}: the fields`);
  return cli;
}

/// gif(scenario, options) on `page` is a Uint8Array of the bytes the runner
/// writes with `args` (['--every', '7'] etc.).
export async function assertGifAsRunner(page, folder, name, scenario, options, args) {
  const {gif, error, type} = await pageGif(page, scenario, options);
  assert.equal(error, undefined, `${name}: ${error}`);
  assert.equal(type, 'Uint8Array', name);
  assertSameBytes(gif, await cliGif(folder, `gif-${name}`, scenario, args), `${name}: the GIF`);
}

/// Runs `act` on a Chromium page whose time stands still (openPage's
/// `clock`), lets `ms` pass, and checks that ticks ran, that the view shows
/// waves, and that it shows what `scenario` followed by the ticks that ran
/// gives.
export async function assertActedAs(page, act, scenario, what, ms = 100) {
  const ticks = () => page.evaluate(() => window.kieselteich.ticks);
  const start = await ticks();
  await act();
  await page.clock.runFor(ms);
  const ran = (await ticks()) - start;
  assert.ok(ran > 0, `${what}: no tick ran`);
  const view = await viewPixels(page);
  const calm = (await played(page, '')).frame;
  assert.ok(view.some((byte, i) => byte !== calm[i]), `${what}: the view shows no wave`);
  const expected = await played(page, `${scenario}\nstep ${ran}`);
  assertSamePicture(view, expected.frame, what);
}
