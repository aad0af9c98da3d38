// Screenshots of the page in headless Chromium, for looking at and for the
// README: node screenshots.mjs FOLDER writes FOLDER/SIZE-RATIO.png for a
// phone upright (390 x 844 CSS pixels) and sideways (844 x 390), a tablet
// (1024 x 1366), a laptop (1366 x 768) and a desktop (1920 x 1080) at device
// pixel ratios 1, 1.25, 1.5, 2 and 3, and FOLDER/SIZE-large-font.png with a
// minimum font size of 24 px, as a reader who needs large letters sets it:
// what the screen shows, and as SIZE-RATIO-page.png the whole page.
// The README's pictures are laptop-1.png (docs/web-screenshot.png),
// phone-2.png (docs/web-screenshot-phone.png) and phone-sideways-2.png
// (docs/web-screenshot-sideways.png). The waves are a scenario's, played
// through kieselteich.play().
import {mkdir} from 'node:fs/promises';
import path from 'node:path';

import {launch, serve, withMinimumFont} from './fixture.mjs';

const waves = [
  'obstacle square', 'strength 20',
  'drop 60 70 40', 'step 60', 'drop 190 190 -40', 'step 30', 'strength 10',
  'press 340 60', 'move 370 70', 'move 400 80', 'move 430 90', 'release', 'step 20',
].join('\n');

const sizes = [
  ['phone', {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true}],
  ['phone-sideways', {viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true}],
  ['tablet', {viewport: {width: 1024, height: 1366}, hasTouch: true, isMobile: true}],
  ['laptop', {viewport: {width: 1366, height: 768}}],
  ['desktop', {viewport: {width: 1920, height: 1080}}],
];
const ratios = [1, 1.25, 1.5, 2, 3];
const largeFontPx = 24;

const [folder] = process.argv.slice(2);
if (!folder) {
  console.error('usage: node screenshots.mjs FOLDER');
  process.exit(2);
}
await mkdir(folder, {recursive: true});

async function shoot(context, name) {
  const page = await context.newPage();
  await page.clock.install();
  await page.goto(server.url);
  await page.evaluate(() => window.kieselteich.ready);
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await page.evaluate((scenario) => window.kieselteich.play(scenario), waves);
  await page.screenshot({path: path.join(folder, name)});
  await page.screenshot({path: path.join(folder, name.replace('.png', '-page.png')), fullPage: true});
  await page.close();
}

const server = await serve();
const browser = await launch();
try {
  for (const [size, options] of sizes) {
    for (const ratio of ratios) {
      const context = await browser.newContext({...options, deviceScaleFactor: ratio});
      await shoot(context, `${size}-${ratio}.png`);
      await context.close();
    }
  }
} finally {
  await browser.close();
}

// Chromium's minimum font size is a setting of its profile.
try {
  for (const [size, options] of sizes) {
    await withMinimumFont(largeFontPx, options, (context) => shoot(context, `${size}-large-font.png`));
  }
} finally {
  await server.close();
}
