// Keeps one build of the site for use offline, and lets a new build show at
// the next load. Every site file is asked of the server first, past the HTTP
// cache; the kept copy answers when the server cannot, or has not answered
// within networkPatience.
//
// The build writes the site's files into `build` below, each with its
// revision (the SHA-256 of its bytes), and a version made of them all. So a
// new build is a new worker: the browser installs it beside the old one,
// which keeps serving until the new one has kept every file of its build and
// removed the copies of the builds before.
const build = {version: '', files: []};

const networkPatience = 3000;
const cachePrefix = 'kieselteich';
const cacheName = `${cachePrefix}-${build.version}`;

// The files by address, without any query: "?kernels=plain" or a link's
// "?utm_source=…" ask for the same file, which is kept once.
const revisions = new Map(build.files.map(({url, revision}) => [siteAddress(url), revision]));

function siteAddress(url) {
  const address = new URL(url, self.location.href);
  address.search = '';
  address.hash = '';
  return address.href;
}

async function revisionOf(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// A file's copy of this build: an earlier build's copy when its bytes are
// still the same, the server's otherwise. A server that already has a newer
// build fails the install; the browser tries again with that build's worker.
async function keepFile(cache, address, revision) {
  const earlier = await caches.match(address);
  if (earlier && await revisionOf(earlier.clone()) === revision) {
    await cache.put(address, earlier);
    return;
  }
  const response = await fetch(address, {cache: 'no-cache'});
  if (!response.ok) throw new Error(`${address}: ${response.status}`);
  if (await revisionOf(response.clone()) !== revision) {
    throw new Error(`${address}: the server has another build`);
  }
  await cache.put(address, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await Promise.all(Array.from(revisions, ([address, revision]) => keepFile(cache, address, revision)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name.startsWith(cachePrefix) && name !== cacheName)
      .map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

// The server's answer, or the kept copy when the server fails, answers with
// an error, or keeps silent past networkPatience. Without a kept copy the
// server's answer is waited for, whatever it is.
async function answer(request, address) {
  const giveUp = new AbortController();
  const fromNetwork = fetch(request, {cache: 'no-cache', signal: giveUp.signal});
  // Given up on, it fails with no one waiting for it.
  fromNetwork.catch(() => {});
  let patience;
  const impatient = new Promise((resolve) => {
    patience = setTimeout(resolve, networkPatience);
  });
  const kept = () => caches.open(cacheName).then((cache) => cache.match(address));
  try {
    const response = await Promise.race([fromNetwork, impatient]);
    if (response?.ok) return response;
    const copy = await kept();
    if (copy) {
      giveUp.abort();
      return copy;
    }
  } catch (error) {
    const copy = await kept();
    if (copy) return copy;
    throw error;
  } finally {
    clearTimeout(patience);
  }
  return fromNetwork;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const address = siteAddress(request.url);
  if (!revisions.has(address)) return;
  event.respondWith(answer(request, address));
});
