// Offline play: registers the service worker (sw.js), which keeps the page, its code, its data and
// the songs the game fetched, so that after one visit the game opens and plays with no network.
// Registered once the game has loaded: the worker's own first copies then come from the browser's
// HTTP cache (a revalidation each) instead of a second download of the same megabytes. A song
// fetched before the worker was in charge (a first visit's, play pressed at once) is handed to it
// afterwards, and it keeps the browser's copy of it; so is a font face the game fetched then (the
// whole text faces come at start, while the worker is still installing).
// Relies on: service workers, which browsers allow on https and on the loopback only; the game's
// network module calling Module.onDownloadProgress, its font fetch Module.onFontFetched.
(function () {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  var unseen = [];  // songs fetched while no worker was in charge
  function keep(addresses) {
    var worker = navigator.serviceWorker.controller;
    if (worker) worker.postMessage({ keep: addresses });
    else unseen.push.apply(unseen, addresses);
  }
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    var addresses = unseen;
    unseen = [];
    if (addresses.length > 0) keep(addresses);
  });
  var progress = Module.onDownloadProgress;
  Module.onDownloadProgress = function (address, loaded, total, finished, stored) {
    if (progress) progress.apply(this, arguments);
    if (stored && !navigator.serviceWorker.controller) keep([new URL(address, location.href).href]);
  };
  // Always handed over: a face asked for before the worker took charge can arrive after.
  Module.onFontFetched = function (address) { keep([new URL(address, location.href).href]); };
  var started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (started) started.apply(this, arguments);
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('No offline play: the service worker cannot be registered: ' + error);
    });
  };
})();
