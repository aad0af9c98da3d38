// Keeps the whole site for use offline. Every request goes to the network
// first, so that a new build shows at once; the kept copy answers when the
// network cannot.

const kCache = 'kieselteich';
const kSite = [
  './',
  './index.html',
  './kieselteich.css',
  './kieselteich.js',
  './kieselteich-core.js',
  './kieselteich-core.wasm',
  './kieselteich-core-plain.js',
  './kieselteich-core-plain.wasm',
  './kieselteich.png',
  './kieselteich-192.png',
  './kieselteich-512.png',
  './manifest.json',
];

self.addEventListener('install', (event) => {
  // Both modules are kept, whichever this browser loads: the same copy may
  // serve a browser profile that loads the other.
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kSite)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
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
