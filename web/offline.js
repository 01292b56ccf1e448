// Offline play: registers the service worker (sw.js), which keeps the page, its code, its data and
// the songs the game fetched, so that after one visit the game opens and plays with no network.
// Registered once the game has loaded: the worker's own first copies then come from the browser's
// HTTP cache (a revalidation each) instead of a second download of the same megabytes.
// Relies on: service workers, which browsers allow on https and on the loopback only.
(function () {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  var started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (started) started.apply(this, arguments);
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('No offline play: the service worker cannot be registered: ' + error);
    });
  };
})();
