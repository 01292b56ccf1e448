// Runs before the game starts: turns the page's query into the game's flags, and puts the data
// folder on IndexedDB, read back in before main() so a reload finds the stored progress.
//   ?seed=3&autoplay&duration=20&matches=2&events=console
(function () {
  var dataDir = '/data';
  var args = [];
  var given = {};
  var query = new URLSearchParams(location.search);
  query.forEach(function (value, name) {
    given[name] = true;
    if (name === 'events' && value === 'console') value = '/dev/stdout';  // one JSON object a console line
    args.push('--' + name);
    if (value !== '') args.push(value);
  });
  if (!given['data-dir']) args.push('--data-dir', dataDir);
  Module.arguments = args;

  var syncing = false, again = false;
  // Writes the data folder back to IndexedDB; a write asked for while one runs follows it.
  Module.storageWritten = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('Cannot store the data folder in IndexedDB: ' + err);
      if (again) { again = false; Module.storageWritten(); }
    });
  };
  // When main() started and when its loop ended (its closing "Ran N frames" line), for tests and
  // figures.
  var printErr = Module.printErr || console.warn.bind(console);
  Module.printErr = function (line) {
    if (/\] Ran \d+ frames/.test(line)) Module.exitedAt = performance.now();
    printErr(line);
  };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () { addOnPreMain(function () { Module.mainStartedAt = performance.now(); }); });
  Module.preRun.push(function () {
    FS.mkdirTree(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('data-folder');
    FS.syncfs(true, function (err) {
      if (err) console.error('Cannot read the data folder from IndexedDB: ' + err);
      removeRunDependency('data-folder');
    });
  });
  // The song databases are written by SQLite, not by the game's atomic writes: the data folder is
  // also copied out every few seconds (only files that changed are stored), and when the tab
  // goes out of sight or away.
  setInterval(function () { if (runtimeInitialized) Module.storageWritten(); }, 3000);
  addEventListener('visibilitychange', function () { if (document.hidden) Module.storageWritten(); });
  addEventListener('pagehide', function () { Module.storageWritten(); });
})();
