// The loading screen: one bar over what a first visit downloads (the data, the code, then the
// first song's layers when the player presses play), naming what is loading with its size in MB,
// and an error screen with the reason and a retry button when the module fails to load or stops.
// The build writes the sizes in (@DATA_BYTES@ and the like): a compressed download's own length
// says nothing about the bytes it unpacks to.
//
// Relies on: the runtime's hooks (instantiateWasm, setStatus, onAbort, onExit, the data
// package's dataFileDownloads), streams (a TransformStream counts the code as it compiles), and
// Module.onDownloadProgress, which the game's network module calls for each download to a file
// (address, bytes so far, bytes expected or -1, finished, stored).
(function () {
  var MB = 1e6;
  var parts = {
    code: { label: 'the game', total: @WASM_BYTES@, loaded: 0 },
    data: { label: 'its pictures and fonts', total: @DATA_BYTES@, loaded: 0 },
    song: { label: 'the song', total: @SONG_BYTES@, loaded: 0 }
  };
  // A first visit also fetches its first song (on the first press of play); later visits find it
  // stored, so their bar ends with the code.
  var firstVisit = !(navigator.serviceWorker && navigator.serviceWorker.controller);
  var root = document.getElementById('loader');
  var fill = root.querySelector('.loader-fill');
  var text = root.querySelector('.loader-text');
  var started = false, failed = false;
  var songs = {};  // address -> {loaded, total} of the downloads under way

  function mb(bytes) { return (bytes / MB).toFixed(1); }

  // The bar covers every part a visit loads; the line names the parts under way, with their sizes.
  function show(under) {
    if (failed) return;
    var order = firstVisit ? ['code', 'data', 'song'] : ['code', 'data'];
    var total = 0, loaded = 0;
    order.forEach(function (name) {
      total += parts[name].total;
      loaded += Math.min(parts[name].loaded, parts[name].total);
    });
    var share = total > 0 ? loaded / total : 0;
    fill.style.width = (share * 100).toFixed(1) + '%';
    root.setAttribute('aria-valuenow', Math.round(share * 100));
    var named = under.map(function (name) {
      var p = parts[name];
      return p.label + ' (' + mb(Math.min(p.loaded, p.total)) + ' of ' + mb(p.total) + ' MB)';
    });
    text.textContent = 'Loading ' + named.join(' and ');
  }
  function showStart() { show(parts.data.loaded < parts.data.total ? ['code', 'data'] : ['code']); }

  // The data package reports through setStatus; its own figures are read from the download list.
  var setStatus = Module.setStatus;
  Module.setStatus = function (status) {
    if (setStatus) setStatus.apply(this, arguments);
    var downloads = Module.dataFileDownloads;
    if (downloads) {
      var loaded = 0, total = 0;
      for (var name in downloads) { loaded += downloads[name].loaded; total += downloads[name].total; }
      // The browser counts a compressed download in its own bytes: scaled to the unpacked size.
      parts.data.loaded = total > 0 ? parts.data.total * Math.min(1, loaded / total) : 0;
      if (!started) showStart();
    }
  };

  // The code is compiled as it arrives; a counting stream in between moves the bar.
  Module.instantiateWasm = function (imports, receive) {
    fetch('sharkarena.wasm', { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status + ' for sharkarena.wasm');
      if (response.body && typeof TransformStream === 'function') {
        var counted = response.body.pipeThrough(new TransformStream({
          transform: function (chunk, out) {
            parts.code.loaded += chunk.byteLength;
            if (!started) showStart();
            out.enqueue(chunk);
          }
        }));
        response = new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
      }
      return WebAssembly.instantiateStreaming(response, imports);
    }).then(function (result) {
      parts.code.loaded = parts.code.total;
      receive(result.instance, result.module);
    }).catch(function (error) {
      fail('The game could not be loaded: ' + (error && error.message ? error.message : error));
    });
    return {};  // the exports arrive through receive()
  };

  var initialized = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    started = true;
    parts.data.loaded = parts.data.total;
    parts.code.loaded = parts.code.total;
    if (!failed) root.classList.add('loader-done');
    if (initialized) initialized.apply(this, arguments);
  };

  // The game's downloads (a song's five files): the bar comes back over the game while they run.
  var songEstimate = parts.song.total;
  Module.onDownloadProgress = function (address, loaded, total, finished) {
    if (failed) return;
    songs[address] = { loaded: loaded, total: Math.max(total, loaded), finished: finished };
    var sum = 0, known = 0, running = 0;
    Object.keys(songs).forEach(function (name) {
      var d = songs[name];
      sum += d.finished ? d.total : d.loaded;
      known += d.total;
      if (!d.finished) running++;
    });
    if (running === 0) {
      songs = {};
      root.classList.add('loader-done');
      return;
    }
    parts.song.total = Math.max(songEstimate, known);
    parts.song.loaded = sum;
    root.classList.remove('loader-done');
    root.classList.add('loader-over-game');
    show(['song']);
  };

  function fail(reason) {
    if (failed) return;
    failed = true;
    root.classList.remove('loader-done', 'loader-over-game');
    root.classList.add('loader-failed');
    root.querySelector('.loader-reason').textContent = reason;
    text.textContent = 'Something went wrong';
  }
  Module.onAbort = function (what) { fail('The game stopped: ' + (what || 'aborted')); };
  var exited = Module.onExit;
  Module.onExit = function (code) {
    if (exited) exited.apply(this, arguments);
    // A reason the game gave the page (Module.exitReason: a refused replay) says more than the code.
    if (code !== 0) fail(Module.exitReason || 'The game stopped with an error (exit code ' + code + '); its log is on the console.');
  };
  // Before the game runs, any script error is a failed load (the data package throws on a
  // failed download, for one).
  addEventListener('error', function (event) {
    if (!started) fail('The game could not be loaded: ' + (event.message || 'a script failed'));
  });
  root.querySelector('.loader-retry').addEventListener('click', function () { location.reload(); });
  showStart();
})();
