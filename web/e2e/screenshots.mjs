// Screenshots of the page in headless Chromium, for the README and for
// looking at: node screenshots.mjs DESKTOP.png [PHONE.png] writes the page
// at 1024 x 700, and as a phone shows it (390 x 844 CSS pixels at 3 device
// pixels each); the README's is docs/web-screenshot.png. The waves are a
// scenario's, played through kieselteich.play().
import {launch, openPage, serve} from './harness.mjs';

const waves = [
  'obstacle square', 'strength 20',
  'drop 60 70 40', 'step 60', 'drop 190 190 -40', 'step 30', 'strength 10',
  'press 340 60', 'move 370 70', 'move 400 80', 'move 430 90', 'release', 'step 20',
].join('\n');

const [desktop, phone] = process.argv.slice(2);
if (!desktop) {
  console.error('usage: node screenshots.mjs DESKTOP.png [PHONE.png]');
  process.exit(2);
}
const server = await serve();
const browser = await launch();
try {
  for (const [name, options] of [
    [desktop, {viewport: {width: 1024, height: 700}}],
    [phone, {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true,
             isMobile: true}],
  ]) {
    if (!name) continue;
    const {context, page} = await openPage(browser, server.url, {clock: true, ...options});
    await page.evaluate((scenario) => window.kieselteich.play(scenario), waves);
    await page.screenshot({path: name});
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
