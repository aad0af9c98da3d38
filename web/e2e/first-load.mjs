// What the first load of a page costs: the bytes of every file the browser
// fetches until the page runs, as a server sends them (Brotli or gzip, as
// the browser takes and the build wrote them beside each file), with the
// service worker kept out (it fetches the rest of the site afterwards).
// For the site, and for a consumer's page of one <kiesel-teich>.

/// The kinds of file a first load fetches, by name.
export function kindOf(path) {
  if (path.endsWith('.wasm')) return 'module';
  if (/kieselteich-(core|tools)(-plain)?\.js$/.test(path)) return 'glue';
  if (path.endsWith('.js')) return 'script';
  if (path.endsWith('.css') || path.endsWith('.html')) return 'page';
  return 'other';
}

/// Opens `url` in `browser` (Playwright's Chromium) taking `encoding`
/// alone ('br' or 'gzip'), waits until `ready` (a function run in the page)
/// resolves, and returns what `sent` (the server's record) got meanwhile,
/// summed by kind: {module, glue, script, page, other, total, files}.
export async function firstLoad(browser, url, sent, encoding, ready) {
  const context = await browser.newContext({
    serviceWorkers: 'block', extraHTTPHeaders: {'accept-encoding': encoding},
  });
  try {
    sent.length = 0;
    const page = await context.newPage();
    await page.goto(url);
    await page.evaluate(ready);
    const files = [...sent];
    const sums = {module: 0, glue: 0, script: 0, page: 0, other: 0};
    for (const {path, bytes} of files) sums[kindOf(path)] += bytes;
    return {...sums, total: sums.module + sums.glue + sums.script + sums.page, files};
  } finally {
    await context.close();
  }
}
