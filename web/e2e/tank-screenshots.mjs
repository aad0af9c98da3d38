// Screenshots of the ripple tank's group in headless Chromium, for looking
// at and for the README: node tank-screenshots.mjs FOLDER writes
// FOLDER/tank-phone.png (390 x 844 CSS pixels at a device pixel ratio of
// 3, scrolled to the group's graphs) and FOLDER/tank-laptop.png (1366 x
// 768 at 1), the group open, two sources, the probe and the screen placed
// and their graphs running, and each as SIZE-page.png whole. The README's
// picture is tank-laptop.png (docs/page-tank.png).
import {mkdir} from 'node:fs/promises';
import path from 'node:path';

import {launch, serve} from './fixture.mjs';

const scenario = ['background plain', 'damping 2', 'edges open', 'source 100 112 16 30', 'source 100 144 16 30', 'step 200'].join('\n');

const sizes = [
  ['phone', {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true}],
  ['laptop', {viewport: {width: 1366, height: 768}, deviceScaleFactor: 1}],
];

const [folder] = process.argv.slice(2);
if (!folder) {
  console.error('usage: node tank-screenshots.mjs FOLDER');
  process.exit(2);
}
await mkdir(folder, {recursive: true});

const server = await serve();
const browser = await launch();
try {
  for (const [size, options] of sizes) {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(server.url);
    await page.evaluate(() => window.kieselteich.ready);
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    await page.evaluate((text) => window.kieselteich.play(text), scenario);
    await page.locator('#tank-heading').click();
    await page.locator('#tool-sources').waitFor();
    await page.evaluate(() => {
      const pond = document.getElementById('pond');
      pond.probe = {x: 190, y: 128};
      pond.screen = {from: [230, 20], to: [230, 236]};
      pond.tool = 'sources';
      // The controls' oscillation the sources'.
      pond.tank = {period: 16, amplitude: 30};
    });
    await page.clock.runFor(1500);
    // The group in view: on the phone its graphs just below the pond, which
    // stays at the top; on the laptop the group at the top of its column.
    await page.evaluate((phone) => {
      const group = document.getElementById(phone ? 'probe-graph' : 'tank-group');
      if (phone) {
        const stage = document.getElementById('stage').getBoundingClientRect();
        window.scrollBy(0, group.getBoundingClientRect().top - stage.bottom - 8);
      } else {
        group.scrollIntoView({block: 'start'});
      }
    }, size === 'phone');
    await page.clock.runFor(100);
    await page.screenshot({path: path.join(folder, `tank-${size}.png`)});
    await page.screenshot({path: path.join(folder, `tank-${size}-page.png`), fullPage: true});
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
