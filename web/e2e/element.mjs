// <kiesel-teich> on other people's pages, as cases that run in Chromium
// (element.test.mjs) and in Firefox (firefox.test.mjs) alike: a consumer's
// folder that installs the built package with npm, from its folder packed
// as the registry would hand it out; its pages, served on one origin, use
// the element by its package's name, over pictures served from another
// origin, with CORS and without. The cases use only what both drivers
// offer (evaluate with one argument, the mouse, screenshots).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {copyFile, mkdir, mkdtemp, readdir, rm, writeFile} from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {after} from 'node:test';
import {setTimeout as sleep} from 'node:timers/promises';

import {assertSameBytes, assertSamePicture, cliGif, decodePng, noCli, runCli} from './assertions.mjs';
import {rootFolder, serve} from './fixture.mjs';

export const packageFolder = path.join(rootFolder, 'build-web/package');

/// Waits until `check(arg)`, run in the page, is true; fails naming `what`.
async function until(page, check, arg, what, ms = 30000) {
  const end = Date.now() + ms;
  while (!await page.evaluate(check, arg)) {
    if (Date.now() > end) assert.fail(`waited in vain for ${what}`);
    await sleep(20);
  }
}

// The consumer's pages: each imports the package by its name through an
// import map, as a page without a bundler does.
const head = (title) => `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>${title}</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<script type="importmap">{"imports": {"kieselteich": "./node_modules/kieselteich/kiesel-teich.js"}}</script>
<script type="module">import 'kieselteich';</script>
<style>body { margin: 0; font: 16px sans-serif; } kiesel-teich { display: block; }</style>
</head>`;

const pages = {
  // Three elements, one for each fit, over a picture from elsewhere.
  'fits.html': `${head('Fits')}<body>
<p style="height: 13.37px; margin: 0"></p>
<kiesel-teich id="exact" interactive style="width: 301px; height: 301px" picture="PICTURES/hafen.png"></kiesel-teich>
<kiesel-teich id="contain" fit="contain" style="width: 300px; height: 200px" picture="PICTURES/hafen.png"></kiesel-teich>
<kiesel-teich id="cover" fit="cover" position="left top" style="width: 300px; height: 200px"
  picture="PICTURES/hafen.png"></kiesel-teich>
</body></html>`,
  // A picture whose server allows no other origin to read it. The page
  // listens before the element wakes, as its own script would: the load can
  // fail before a test gets to listen.
  'closed.html': `${head('Closed')}<body>
<kiesel-teich id="pond" picture="CLOSED/hafen.png"></kiesel-teich>
<script>
  const pond = document.getElementById('pond');
  window.pictureError = new Promise((resolve) => pond.addEventListener('error', (event) => {
    resolve({reason: event.detail.reason, message: event.detail.message, scenario: pond.scenario});
  }, {once: true}));
</script>
</body></html>`,
  // A page with one element, as small as such a page is.
  'one.html': `${head('One')}<body>
<kiesel-teich id="pond" interactive></kiesel-teich>
</body></html>`,
  // An empty page, for elements made by a script.
  'empty.html': `${head('Empty')}<body></body></html>`,
  // An element far below the first screen.
  'below.html': `${head('Below')}<body>
<div style="height: 3000px"></div>
<kiesel-teich id="pond"></kiesel-teich>
</body></html>`,
  // Two elements over two pictures.
  'two.html': `${head('Two')}<body>
<kiesel-teich id="one" interactive picture="PICTURES/hafen.png"></kiesel-teich>
<kiesel-teich id="two" interactive obstacle="slit" picture="PICTURES/wald.jpg"></kiesel-teich>
</body></html>`,
};

/// The consumer: a folder with the package installed from its packed file,
/// its pages served on one origin, the pictures with CORS on a second, and
/// without on a third. Resolves to {folder, url, pictures, picturesUrl,
/// makePictures(page), close()}.
export async function consumerSite() {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'kieselteich-consumer-'));
  const packed = execFileSync('npm', ['pack', '--silent', '--pack-destination', folder, packageFolder],
    {encoding: 'utf8'}).trim().split('\n').pop();
  await writeFile(path.join(folder, 'package.json'),
    JSON.stringify({name: 'consumer', private: true, type: 'module'}));
  execFileSync('npm', ['install', '--silent', '--no-audit', '--no-fund', '--offline', `./${packed}`],
    {cwd: folder, stdio: 'ignore'});

  const pictures = path.join(folder, 'pictures');
  await mkdir(pictures);
  const open = await serve(pictures, {headers: {'access-control-allow-origin': '*'}});
  const closed = await serve(pictures);
  for (const [name, text] of Object.entries(pages)) {
    await writeFile(path.join(folder, name),
      text.replaceAll('PICTURES/', open.url).replaceAll('CLOSED/', closed.url));
  }
  // The consumer's server compresses what it sends, as servers do.
  const installed = path.join(folder, 'node_modules/kieselteich');
  execFileSync(process.execPath, [path.join(rootFolder, 'web/compress.mjs'), installed,
    ...(await readdir(installed))]);
  execFileSync(process.execPath, [path.join(rootFolder, 'web/compress.mjs'), folder, ...Object.keys(pages)]);
  const sent = [];
  const site = await serve(folder, {sent});
  return {
    folder, url: site.url, pictures, picturesUrl: open.url,
    /// What the consumer's server has sent: {path, bytes, encoding} each.
    sent,
    /// Writes the picture files the pages show, of `page`'s browser's making.
    async makePictures(page) {
      for (const [name, type, width, height] of [['hafen.png', 'image/png', 333, 251],
        ['wald.jpg', 'image/jpeg', 200, 260]]) {
        await writeFile(path.join(pictures, name), await encodePicture(page, type, width, height));
      }
    },
    async close() {
      await site.close();
      await open.close();
      await closed.close();
      await rm(folder, {recursive: true, force: true});
    },
  };
}

/// The consumer of a test file's cases: a function that sets it up at its
/// first call, its pictures made on a page `open` opens, and resolves to it;
/// closed after the file's tests.
export function sharedConsumer(open) {
  let consumer = null;
  after(() => consumer?.close());
  return async () => {
    if (!consumer) {
      consumer = await consumerSite();
      await onPage(open(`${consumer.url}empty.html`), ({page}) => consumer.makePictures(page));
    }
    return consumer;
  };
}

/// A picture `page`'s browser encodes as `type`, `width` x `height`, of
/// stripes and noise that any resampling error shows.
export async function encodePicture(page, type, width, height) {
  const encoded = await page.evaluate(async ([kind, w, h]) => {
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [w, h];
    const context = canvas.getContext('2d');
    const pixels = context.createImageData(w, h);
    let seed = 777;
    for (let i = 0; i < pixels.data.length; i += 4) {
      const x = (i / 4) % w;
      const y = Math.floor(i / 4 / w);
      seed = (seed * 1103515245 + 12345) >>> 0;
      pixels.data.set([(x * 5) & 0xff, (y * 3 + (seed >>> 25)) & 0xff, ((x + y) * 2) & 0xff, 255], i);
    }
    context.putImageData(pixels, 0, 0);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, kind, 0.9));
    const bytes = new Uint8Array(await blob.arrayBuffer());
    return btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
  }, [type, width, height]);
  return Buffer.from(encoded, 'base64');
}

// snapshot() of the element `id`, its bytes carried across as base64.
async function snapshotOf(page, id) {
  const taken = await page.evaluate(async (name) => {
    const encode = (bytes) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
    const {scenario, frame, fields} = await document.getElementById(name).snapshot();
    return {scenario, frame: encode(frame), fields: encode(fields)};
  }, id);
  const bytes = (text) => new Uint8Array(Buffer.from(text, 'base64'));
  return {scenario: taken.scenario, frame: bytes(taken.frame), fields: bytes(taken.fields)};
}

// The element `id`'s view: its box in device pixels, as laid out.
function deviceBox(page, id) {
  return page.evaluate((name) => {
    const pond = document.getElementById(name);
    const box = pond.shadowRoot.getElementById('view').getBoundingClientRect();
    const host = pond.getBoundingClientRect();
    const r = window.devicePixelRatio;
    return {x: box.x * r, y: box.y * r, width: box.width * r, height: box.height * r,
            host: {x: host.x * r, y: host.y * r, width: host.width * r, height: host.height * r}, ratio: r};
  }, id);
}

/// Asserts that the state `id` shows is what the runner gives for its
/// scenario, its pictures in `folder`.
async function assertElementAsRunner(page, folder, id, what) {
  const session = await snapshotOf(page, id);
  const cli = await runCli(folder, id, session.scenario);
  assertSamePicture(session.frame, cli.frame, `${what}: the frame`);
  assertSameBytes(session.fields, cli.fields, `${what}: the fields`);
  return session;
}

/// Runs body(opened) on the page `opening` resolves to ({page, errors, close()}),
/// and closes the page however body ends.
async function onPage(opening, body) {
  const opened = await opening;
  try {
    return await body(opened);
  } finally {
    await opened.close();
  }
}

/// The cases: [name, run({browser: 'chromium' | 'firefox', open(url), consumer})];
/// open(url) opens a page and resolves to {page, errors, close()}.
export const elementCases = [
  ['a consumer page shows the element by its package\'s name with each fit, over a picture from another origin, as the runner does',
    async ({open, consumer}) => {
      await onPage(open(`${consumer.url}fits.html`), async ({page, errors}) => {
        const ready = await page.evaluate(async () => {
          const ponds = [...document.querySelectorAll('kiesel-teich')];
          await Promise.all(ponds.map((pond) => pond.ready));
          // Each has its picture under the water once it is there.
          const shown = (pond) => pond.scenario.includes('picture hafen.png\n');
          const end = Date.now() + 20000;
          while (!ponds.every(shown) && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 20));
          for (const pond of ponds) pond.pause();
          return ponds.map((pond) => [pond.id, pond.kernels, shown(pond)]);
        });
        for (const [id, kernels, shown] of ready) {
          assert.ok(shown, `${id}: its picture`);
          assert.equal(kernels, 'simd128', id);
        }
        if (!noCli) {
          await copyFile(path.join(consumer.pictures, 'hafen.png'), path.join(consumer.folder, 'hafen.png'));
          for (const id of ['exact', 'contain', 'cover']) await assertElementAsRunner(page, consumer.folder, id, id);
        }
        // Where each fit puts the view in its element.
        const exact = await deviceBox(page, 'exact');
        const k = Math.floor(exact.host.width / 256);
        assert.ok(Math.abs(exact.width - 256 * k) < 0.01, `exact: ${exact.width} device pixels`);
        const contain = await deviceBox(page, 'contain');
        assert.ok(Math.abs(contain.width - contain.host.height) < 0.01, `contain: ${contain.width}`);
        assert.ok(Math.abs(contain.x - (contain.host.x + (contain.host.width - contain.width) / 2)) < 0.01,
                  'contain: in the middle');
        const cover = await deviceBox(page, 'cover');
        assert.ok(Math.abs(cover.width - cover.host.width) < 0.01, `cover: ${cover.width}`);
        assert.ok(Math.abs(cover.y - cover.host.y) < 0.01, 'cover: at the top');

        // The exact one shows each cell as k x k identical device pixels.
        const picture = (await snapshotOf(page, 'exact')).frame;
        const shot = decodePng(Buffer.from(await page.screenshot({encoding: 'base64'}), 'base64'));
        const [left, top] = [Math.round(exact.x), Math.round(exact.y)];
        for (let y = 0; y < 256 * k; ++y) {
          for (let x = 0; x < 256 * k; ++x) {
            const s = 3 * (left + x + shot.width * (top + y));
            const p = 3 * (Math.floor(x / k) + 256 * Math.floor(y / k));
            for (let c = 0; c < 3; ++c) {
              if (shot.rgb[s + c] !== picture[p + c]) assert.fail(`exact: device pixel (${x}, ${y})`);
            }
          }
        }
        assert.deepEqual(errors, []);
      });
    }],

  ['a picture from a server that allows no other origin is an error event naming it, and changes nothing',
    async ({open, consumer}) => {
      await onPage(open(`${consumer.url}closed.html`), async ({page}) => {
        const outcome = await page.evaluate(() => window.pictureError);
        assert.equal(outcome.reason, 'cross-origin');
        assert.equal(outcome.message,
          'Das Bild „hafen.png“ liegt auf einem anderen Server, der es dieser Seite nicht freigibt.');
        assert.doesNotMatch(outcome.scenario, /^picture /m);
        // loadPicture() rejects with the same words.
        const rejected = await page.evaluate(async (address) => {
          try {
            await document.getElementById('pond').loadPicture(address);
            return 'loaded';
          } catch (error) {
            return `${error.name} ${error.reason}`;
          }
        }, `${consumer.url.replace(/\/$/, '')}/missing.png`);
        assert.equal(rejected, 'PictureError http');
      });
    }],

  ['pictures given as a Blob, an <img> and an ImageBitmap go under the water',
    async ({open, consumer}) => {
      await onPage(open(`${consumer.url}empty.html`), async ({page, errors}) => {
        const names = await page.evaluate(async (address) => {
          const pond = document.createElement('kiesel-teich');
          document.body.append(pond);
          await pond.ready;
          const file = await (await fetch(address)).blob();
          const shown = [];
          await pond.loadPicture(file, {name: 'datei.png'});
          shown.push(pond.scenario.match(/^picture (.*)$/m)?.[1]);
          const image = new Image();
          image.crossOrigin = 'anonymous';
          image.src = address;
          await image.decode();
          await pond.loadPicture(image);
          shown.push(pond.scenario.split('\n').filter((line) => line.startsWith('picture ')).pop());
          await pond.loadPicture(await createImageBitmap(image), {name: 'bitmap'});
          shown.push(pond.scenario.split('\n').filter((line) => line.startsWith('picture ')).pop());
          return shown;
        }, `${consumer.picturesUrl}hafen.png`);
        assert.deepEqual(names, ['datei.png', 'picture hafen.png', 'picture bitmap']);
        assert.deepEqual(errors, []);
      });
    }],

  ['a thousand elements made and removed leave the page where it started',
    async ({open, consumer, browser}) => {
      // What Chromium's driver tells of the page's script heap, listeners
      // and nodes; Firefox's tells none of them.
      await onPage(open(`${consumer.url}empty.html`), async ({page, errors, metrics = async () => ({})}) => {
        const cycles = (count) => page.evaluate(async (times) => {
          for (let i = 0; i < times; ++i) {
            const pond = document.createElement('kiesel-teich');
            pond.interactive = true;
            pond.strength = 5 + (i % 40);
            document.body.append(pond);
            await pond.ready;
            pond.drop(100, 100);
            await new Promise((resolve) => requestAnimationFrame(resolve));
            pond.remove();
          }
          await new Promise((resolve) => setTimeout(resolve, 50));
          return {memory: document.createElement('kiesel-teich').memoryBytes, left: document.body.children.length};
        }, count);
        // The first brings the core; what it costs after is what to watch.
        await cycles(10);
        const before = await metrics();
        const memory = (await page.evaluate(() => {
          const pond = document.createElement('kiesel-teich');
          document.body.append(pond);
          return pond.ready.then(() => {
            const bytes = pond.memoryBytes;
            pond.remove();
            return bytes;
          });
        }));
        const after = await cycles(1000);
        const later = await metrics();
        assert.equal(after.left, 0);
        const core = await page.evaluate(() => {
          const pond = document.createElement('kiesel-teich');
          document.body.append(pond);
          return pond.ready.then(() => {
            const bytes = pond.memoryBytes;
            pond.remove();
            return bytes;
          });
        });
        assert.equal(core, memory, 'the core\'s memory');
        if (browser === 'chromium') {
          assert.ok(later.JSHeapUsedSize - before.JSHeapUsedSize < 2e6,
                    `the script heap grew by ${later.JSHeapUsedSize - before.JSHeapUsedSize} bytes`);
          assert.ok(later.JSEventListeners - before.JSEventListeners <= 2,
                    `${later.JSEventListeners - before.JSEventListeners} more listeners`);
          assert.ok(later.Nodes - before.Nodes <= 50, `${later.Nodes - before.Nodes} more nodes`);
        }
        // And asks for no frame: nothing is left running.
        const frames = await page.evaluate(async () => {
          let asked = 0;
          const ask = window.requestAnimationFrame;
          window.requestAnimationFrame = (callback) => {
            ++asked;
            return ask(callback);
          };
          await new Promise((resolve) => setTimeout(resolve, 300));
          return asked;
        });
        assert.equal(frames, 0, 'frames asked for after');
        assert.deepEqual(errors, []);
      });
    }],

  ['out of view an element runs no tick, and in view again it runs',
    async ({open, consumer}) => {
      await onPage(open(`${consumer.url}below.html`), async ({page, errors}) => {
        await page.evaluate(() => document.getElementById('pond').ready);
        await page.evaluate(() => document.getElementById('pond').drop(128, 128));
        await sleep(500);
        assert.equal(await page.evaluate(() => document.getElementById('pond').ticks), 0, 'ticks out of view');
        await page.evaluate(() => document.getElementById('pond').scrollIntoView());
        await until(page, () => document.getElementById('pond').ticks > 20, undefined, 'ticks in view');
        await page.evaluate(() => window.scrollTo(0, 0));
        await sleep(200);
        const stopped = await page.evaluate(() => document.getElementById('pond').ticks);
        await sleep(500);
        assert.equal(await page.evaluate(() => document.getElementById('pond').ticks), stopped, 'out of view again');
        assert.deepEqual(errors, []);
      });
    }],

  ['where the reader asks for reduced motion nothing moves by itself, until the reader stirs the water',
    async ({open, consumer}) => {
      await onPage(open(`${consumer.url}two.html`, {reducedMotion: true}), async ({page, errors}) => {
        assert.equal(await page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), true);
        await page.evaluate(async () => {
          const pond = document.getElementById('one');
          await pond.ready;
          pond.drop(100, 100);
          await pond.play('drop 30 30\nstep 5');
        });
        await sleep(500);
        assert.equal(await page.evaluate(() => document.getElementById('one').ticks), 0, 'ticks by themselves');
        // The played scenario shows at once, still.
        const box = await deviceBox(page, 'one');
        const ratio = box.ratio;
        await page.mouse.click((box.x + box.width / 3) / ratio, (box.y + box.height / 3) / ratio);
        await until(page, () => document.getElementById('one').ticks > 10, undefined, 'ticks once stirred');
        assert.equal(await page.evaluate(() => document.getElementById('two').ticks), 0, 'the other stands');
        assert.deepEqual(errors, []);
      });
    }],

  ['two elements over two pictures tick and keep their sessions independently, each as the runner does',
    async ({open, consumer}) => {
      await onPage(open(`${consumer.url}two.html`), async ({page, errors}) => {
        await page.evaluate(async () => {
          const [one, two] = [document.getElementById('one'), document.getElementById('two')];
          await Promise.all([one.ready, two.ready]);
          const shown = (pond, name) => pond.scenario.includes(`picture ${name}\n`);
          while (!shown(one, 'hafen.png') || !shown(two, 'wald.jpg')) {
            await new Promise((resolve) => setTimeout(resolve, 20));
          }
          one.drop(60, 60);
          two.strength = 35;
          two.drop(200, 180);
        });
        await page.evaluate(() => document.getElementById('two').pause());
        const standing = await page.evaluate(() => document.getElementById('two').ticks);
        await until(page, () => document.getElementById('one').ticks > 30, undefined, 'the first runs');
        assert.equal(await page.evaluate(() => document.getElementById('two').ticks), standing, 'the second stands');
        await page.evaluate(() => document.getElementById('one').pause());
        const [one, two] = [await snapshotOf(page, 'one'), await snapshotOf(page, 'two')];
        assert.doesNotMatch(one.scenario, /strength 35|wald/);
        assert.doesNotMatch(two.scenario, /drop 60 60|hafen/);
        if (!noCli) {
          for (const name of ['hafen.png', 'wald.jpg']) {
            await copyFile(path.join(consumer.pictures, name), path.join(consumer.folder, name));
          }
          await assertElementAsRunner(page, consumer.folder, 'one', 'the first');
          await assertElementAsRunner(page, consumer.folder, 'two', 'the second');
        }
        assert.deepEqual(errors, []);
      });
    }],

  ['the element\'s play(), snapshot() and gif() are the runner\'s with either module; its attributes mirror its properties',
    async ({open, consumer}) => {
      for (const query of ['', '?kernels=plain']) {
        await onPage(open(`${consumer.url}empty.html${query}`), async ({page, errors}) => {
          const made = await page.evaluate(async () => {
            const pond = document.createElement('kiesel-teich');
            pond.setAttribute('strength', '31');
            pond.setAttribute('obstacle', 'square');
            pond.setAttribute('damping', 'many');
            document.body.append(pond);
            await pond.ready;
            const events = [];
            pond.addEventListener('change', () => events.push('change'));
            pond.addEventListener('drop', ({detail}) => events.push(`drop ${detail.x} ${detail.y} ${detail.count}`));
            const before = [pond.strength, pond.damping, pond.obstacle, pond.kernels];
            pond.background = 'plain';
            pond.tool = 'walls';
            pond.drop(10, 20);
            pond.pause();
            const after = ['strength', 'background', 'tool', 'paused'].map((name) => pond.getAttribute(name));
            await pond.play('strength 12\nobstacle slit\ndrop 128 128\nstep 40\n');
            return {before, after, played: [pond.getAttribute('strength'), pond.getAttribute('obstacle')],
                    events, scenario: pond.scenario};
          });
          const kernels = query ? 'plain' : 'simd128';
          assert.deepEqual(made.before, [31, 2, 'square', kernels]);
          assert.deepEqual(made.after, ['31', 'plain', 'walls', '']);
          assert.deepEqual(made.played, ['12', 'slit']);
          assert.ok(made.events.includes('drop 10 20 1'), made.events.join());
          assert.ok(made.events.includes('change'), made.events.join());
          if (!noCli) {
            await page.evaluate(() => {
              document.querySelector('kiesel-teich').id = 'made';
            });
            await assertElementAsRunner(page, consumer.folder, 'made', `play() with ${kernels}`);
            const gif = await page.evaluate(async () => {
              const bytes = await document.querySelector('kiesel-teich').gif(
                'drop 100 100\nstep 30\n', {every: 3, fps: 25});
              return btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
            });
            assertSameBytes(new Uint8Array(Buffer.from(gif, 'base64')),
              await cliGif(consumer.folder, `gif-${kernels}`, 'drop 100 100\nstep 30\n',
                ['--every', '3', '--fps', '25']), `gif() with ${kernels}`);
          }
          assert.deepEqual(errors, []);
        });
      }
    }],
];

/// Whether a module imports where there is no window: `node` in the
/// consumer's folder; resolves to what it printed.
export function importWithoutWindow(folder) {
  return execFileSync(process.execPath, ['--input-type=module', '-e',
    "const m = await import('kieselteich'); " +
    "console.log(JSON.stringify({KieselTeich: typeof m.KieselTeich, tagName: m.tagName, " +
    "defined: typeof m.defineKieselTeich(), window: typeof window}));"], {cwd: folder, encoding: 'utf8'});
}
