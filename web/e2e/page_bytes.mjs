// The bytes of the first load, as the README tells them: the site, and a
// consumer's page of one <kiesel-teich> (the package installed with npm),
// each with Brotli and with gzip as the server sends them (first-load.mjs).
//   node page_bytes.mjs
import {consumerSite} from './element.mjs';
import {launch, serve} from './fixture.mjs';
import {firstLoad} from './first-load.mjs';

const kb = (bytes) => (bytes / 1000).toFixed(1);
const sent = [];
const server = await serve(undefined, {sent});
const consumer = await consumerSite();
const browser = await launch();
try {
  console.log('| page | compressed | module | glue | scripts | style and page | first load |');
  console.log('|---|---|---|---|---|---|---|');
  for (const [what, url, record, ready] of [
    ['the site', server.url, sent, () => window.kieselteich.ready],
    ['a page of one element', `${consumer.url}one.html`, consumer.sent, () => document.getElementById('pond').ready],
  ]) {
    for (const encoding of ['br', 'gzip']) {
      const load = await firstLoad(browser, url, record, encoding, ready);
      console.log(`| ${what} | ${encoding === 'br' ? 'Brotli' : 'gzip'} | ${kb(load.module)} kB | ${kb(load.glue)} kB | ` +
                  `${kb(load.script)} kB | ${kb(load.page)} kB | ${kb(load.total)} kB |`);
    }
  }
} finally {
  await browser.close();
  await server.close();
  await consumer.close();
}
