// The service worker: keeps the page, its code, its data and every song the game fetched in one
// cache, so that after one visit the game opens and plays with no network. The build writes its
// own name into the cache's (@BUILD@ is a digest of what it built): a new build's worker fills a
// new cache and, once in charge, deletes the old one.
//
// Relies on: service workers intercepting the runtime's XMLHttpRequests (the wasm, the data, the
// songs) as well as navigations, and the Cache API.
const CACHE = 'sharkarena-@BUILD@';
// What a page needs before the game can start; each is fetched again with the browser's HTTP
// cache allowed, so a first visit's worker mostly revalidates what the page has just loaded.
// The Devanagari face is among them (@FONTS@: if the build serves it), as the data packs only
// Latin letters and a name in Devanagari must draw offline too; the whole text faces, which the
// game fetches as soon as it runs, the page hands over once they are in (offline.js).
const SHELL = ['./', 'index.html', 'loader.js', 'offline.js', 'sharkarena.js', 'sharkarena.wasm', 'sharkarena.data',
               'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png', @FONTS@];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('sharkarena-') && n !== CACHE).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Songs the page fetched before this worker was in charge: kept from the browser's HTTP cache,
// where the page's own download left them (no second download).
self.addEventListener('message', event => {
  const addresses = event.data && event.data.keep;
  if (!Array.isArray(addresses)) return;
  event.waitUntil(caches.open(CACHE).then(cache => Promise.all(addresses.map(address => {
    const url = new URL(address, self.registration.scope);
    if (url.origin !== location.origin) return null;
    return cache.match(url, { ignoreSearch: true }).then(hit => hit || fetch(url, { cache: 'force-cache' })
      .then(response => (response.status === 200 && response.type === 'basic' ? cache.put(url, response) : null)))
      .catch(() => null);
  }))));
});

// The page itself comes from the network when there is one (a reload picks up a new build),
// from the cache otherwise. Everything else comes from the cache first: the code and the data
// belong to the cache's build, and a song once fetched never changes.
self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin || request.headers.has('range')) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).then(response => {
      if (response.ok) {
        const copy = response.clone();
        caches.open(CACHE).then(cache => cache.put('index.html', copy));
      }
      return response;
    }).catch(() => caches.match('index.html', { ignoreSearch: true })
      .then(cached => cached || Response.error())));
    return;
  }
  event.respondWith(caches.open(CACHE).then(cache => cache.match(request, { ignoreSearch: true }).then(cached => {
    if (cached) return cached;
    return fetch(request).then(response => {
      // Only whole answers are kept: an error status or a cut-off body is fetched again next time.
      if (response.status === 200 && response.type === 'basic') cache.put(request, response.clone());
      return response;
    });
  })));
});
