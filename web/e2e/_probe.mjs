import {launch, serve, openPage} from './fixture.mjs';
const server = await serve();
const browser = await launch();
for (const opts of [{hasTouch: true}, {hasTouch: true, isMobile: true, viewport: {width: 400, height: 800}}]) {
const {page} = await openPage(browser, server.url, opts);
await page.locator('#step').scrollIntoViewIfNeeded();
await page.evaluate(() => window.kieselteich.pause());
const box = await page.locator('#step').boundingBox();
const start = await page.evaluate(() => window.kieselteich.ticks);
for (let i = 0; i < 10; ++i) { await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2); await new Promise(r => setTimeout(r, 50)); }
await new Promise(r => setTimeout(r, 500));
console.log(await page.evaluate(() => window.kieselteich.ticks) - start);
}
await browser.close(); await server.close();
