// Keeps the whole site for use offline. Every request goes to the network
// first, so that a new build shows at once; the kept copy answers when the
// network cannot. site-files.json, written by the build, lists the files.

const cacheName = 'kieselteich';

async function keepSite() {
  const response = await fetch('./site-files.json', {cache: 'no-cache'});
  if (!response.ok) throw new Error(`site-files.json: ${response.status}`);
  const files = await response.json();
  const cache = await caches.open(cacheName);
  // Both modules are kept, whichever this browser loads: the same copy may
  // serve a browser profile that loads the other.
  await cache.addAll(files);
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepSite().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      // The page's address may carry ?kernels=plain.
      const kept = await cache.match(request, {ignoreSearch: true});
      if (kept) return kept;
      throw error;
    }
  })());
});
