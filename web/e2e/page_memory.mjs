// The page's memory before and after what once kept memory for the tab's
// life (WebAssembly memory never shrinks): a refused 1.9 GB file and a
// 400 MB file that begins as a PNG, chosen with "Bild laden …"; a
// 49-megapixel PNG loaded; the GIF of a 60-second recording ("GIF
// speichern …" makes what gif() makes with the recording's choice); and a
// gif() of every frame of 2,000 ticks. Measured in headless Chromium: the
// core's memory (the WebAssembly memory's size) and the JavaScript heap
// (CDP's Runtime.getHeapUsage, after a garbage collection), and how long
// each took. performance.measureUserAgentSpecificMemory needs a
// cross-origin isolated page, which this is not.
//   node page_memory.mjs
// prints a Markdown table.
import {launch, openPage, serve} from './fixture.mjs';

const mb = (bytes) => (bytes / 2 ** 20).toFixed(1);

// Each case runs in the page and resolves when it is done.
const cases = [
  ['a 1.9 GB file chosen with "Bild laden …", refused', {file: 1900}],
  ['a 400 MB file beginning as a PNG, refused', {file: 400}],
  ['a 7,000 × 7,000 PNG (49 MP) loaded', {picture: 7000}],
  ['GIF of a 60-s recording (20,000 ticks, every 7th)', {gif: 'drop 128 128\nstep 20000\n', every: 7}],
  ['gif() of every frame of 2,000 ticks', {gif: 'drop 128 128\nstep 2000\n', every: 1}],
];

// In the page: a file of `mebibytes` MiB (one MiB repeated, not held
// as many) beginning with a PNG's signature, chosen with "Bild laden …".
async function chooseFile(mebibytes) {
  const mebibyte = new Blob([new Uint8Array(1 << 20)]);
  const signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const transfer = new DataTransfer();
  transfer.items.add(new File([signature, ...Array(mebibytes).fill(mebibyte)], 'gross.png'));
  const message = document.getElementById('message');
  message.textContent = '';
  const chooser = document.getElementById('load-picture-file');
  chooser.files = transfer.files;
  chooser.dispatchEvent(new Event('change'));
  while (message.textContent === '') await new Promise((resolve) => setTimeout(resolve, 10));
}

// In the page: a `side` × `side` PNG made by the browser, loaded.
async function loadBigPicture(side) {
  const canvas = new OffscreenCanvas(side, side);
  const context = canvas.getContext('2d');
  context.fillStyle = '#3a7';
  context.fillRect(0, 0, side, side);
  context.fillStyle = '#d84';
  context.fillRect(side / 4, side / 4, side / 2, side / 3);
  const png = await canvas.convertToBlob({type: 'image/png'});
  canvas.width = canvas.height = 1;
  await window.kieselteich.picture(await png.arrayBuffer(), 'gross.png');
}

async function main() {
  const server = await serve();
  const browser = await launch('--js-flags=--expose-gc');
  try {
    const {context, page} = await openPage(browser, server.url);
    const cdp = await context.newCDPSession(page);
    const measure = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      const {usedSize} = await cdp.send('Runtime.getHeapUsage');
      const core = await page.evaluate(() => window.kieselteich.memoryBytes);
      return {core, heap: usedSize};
    };
    await page.evaluate(() => window.kieselteich.pause());
    console.log('| case | core before → after (MB) | JS heap before → after (MB) | time |');
    console.log('|---|---|---|---|');
    for (const [name, work] of cases) {
      const before = await measure();
      const start = Date.now();
      if (work.file) await page.evaluate(chooseFile, work.file);
      if (work.picture) await page.evaluate(loadBigPicture, work.picture);
      if (work.gif) {
        await page.evaluate(async ({gif, every}) => {
          window.kept = await window.kieselteich.gif(gif, {every});
        }, work);
      }
      const ms = Date.now() - start;
      await page.evaluate(() => {
        window.kept = null;
      });
      const after = await measure();
      console.log(`| ${name} | ${mb(before.core)} → ${mb(after.core)} | ` +
                  `${mb(before.heap)} → ${mb(after.heap)} | ${(ms / 1000).toFixed(1)} s |`);
    }
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
