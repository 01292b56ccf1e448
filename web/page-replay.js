// Replays in the page. Every run is recorded (--record into the page's memory, never into the
// stored data folder), so the result screen can hand the player the file: the game passes the
// bytes to download(), which saves them through a link with a download name. ?replay=URL plays a
// replay: the file is fetched before the game starts and handed to it as --replay, as natively.
// A replay file dropped on the page is kept in IndexedDB and the page opens again to play it
// (?replay=dropped:NAME); a run under way cannot take another's flags. A replay the game refuses
// (damaged, cut short, another build's) shows why, in place of the game, with a way to play
// another build's anyway; one that plays to its end offers to watch it again.
// Relies on: the runtime's preRun, run dependencies, FS and onExit; Blob object URLs and the
// download attribute of links; drag-and-drop file lists; IndexedDB.
(function () {
  var RECORDING = '/replays/last.replay', PLAYED = '/replays/played.replay';
  var DROPPED = 'dropped:';
  var replay = { source: null, name: '', problem: '' };
  var args = Module.arguments || (Module.arguments = []);
  var at = args.indexOf('--replay');
  if (at >= 0 && at + 1 < args.length) {
    replay.source = args[at + 1];
    replay.name = replay.source.indexOf(DROPPED) === 0 ? decodeURIComponent(replay.source.slice(DROPPED.length))
                                                        : replay.source;
    args[at + 1] = PLAYED;
  } else if (args.indexOf('--record') < 0) {
    args.push('--record', RECORDING);
  }

  function openStore(then) {
    var request = indexedDB.open('sharkarena-replay', 1);
    request.onupgradeneeded = function () { request.result.createObjectStore('files'); };
    request.onsuccess = function () { then(null, request.result); };
    request.onerror = function () { then(request.error || new Error('IndexedDB does not open')); };
  }

  // The replay's bytes, from its address or from the file dropped last.
  function fetchReplay(done) {
    if (replay.source.indexOf(DROPPED) === 0) {
      openStore(function (err, db) {
        if (err) return done(null, 'the dropped file cannot be read back: ' + err.message);
        var get = db.transaction('files').objectStore('files').get('dropped');
        get.onsuccess = function () {
          var kept = get.result;
          done(kept ? new Uint8Array(kept.bytes) : null, kept ? '' : 'the dropped file is no longer kept; drop it again');
        };
        get.onerror = function () { done(null, 'the dropped file cannot be read back: ' + get.error); };
      });
      return;
    }
    var address;
    try { address = new URL(replay.source, location.href).href; } catch (e) { return done(null, 'it is not an address'); }
    fetch(address).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
      return response.arrayBuffer();
    }).then(function (buffer) { done(new Uint8Array(buffer), ''); }, function (err) {
      done(null, 'it cannot be fetched (' + (err && err.message ? err.message : err) + ')');
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree('/replays');
    if (!replay.source) return;
    addRunDependency('replay-file');
    fetchReplay(function (bytes, problem) {
      // Without a file the game says it cannot read one; the page says why instead.
      if (bytes) FS.writeFile(PLAYED, bytes);
      replay.problem = problem;
      removeRunDependency('replay-file');
    });
  });

  // The page's address with these flags in place of the replay's ones; the rest kept when asked.
  function pageWith(flags, keep) {
    var query = new URLSearchParams(location.search), next = new URLSearchParams();
    query.forEach(function (value, name) { if (keep.indexOf(name) >= 0) next.append(name, value); });
    Object.keys(flags).forEach(function (name) { next.set(name, flags[name]); });
    var text = next.toString().replace(/=(&|$)/g, '$1');  // bare flags stay bare: ?headless&replay=...
    return location.pathname + (text ? '?' + text : '');
  }
  var OUTPUTS = ['events', 'headless'];

  function button(label, onClick) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.style.cssText = 'font: bold 18px sans-serif; min-height: 48px; padding: 12px 28px; margin: 8px; border: 0;' +
      'border-radius: 8px; background: #4fc3f7; color: #02131f;';
    b.addEventListener('click', onClick);
    return b;
  }

  Module.sharkReplay = {
    download: function (bytes, name) {
      var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      var link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      // The download has its own copy once it started; a minute covers a slow disk.
      setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    },
    // The game refused the replay: the loading screen's error (loader.js) shows this reason.
    refused: function (reason, otherBuild) {
      var why = replay.problem || reason;
      Module.exitReason = 'The replay ' + replay.name + ' cannot be played: ' + why + '.';
      var place = document.querySelector('#loader .loader-error');
      if (!place) return;
      if (otherBuild) {
        place.appendChild(button('Play it anyway', function () {
          location.assign(pageWith({ replay: replay.source, 'replay-any-build': '' }, OUTPUTS));
        }));
      }
      place.appendChild(button('Play the game', function () { location.assign(pageWith({}, [])); }));
    }
  };

  // A replay that played to its end: the runtime has closed its canvas, so the way on takes its place.
  var exited = Module.onExit;
  Module.onExit = function (code) {
    if (exited) exited.apply(this, arguments);
    if (!replay.source || code !== 0) return;
    var panel = document.createElement('div');
    panel.id = 'replay-ended';
    panel.style.cssText = 'position: fixed; inset: 0; display: flex; flex-direction: column; align-items: center;' +
      'justify-content: center; gap: 6px; background: #02131f; color: #cfe8ff; font: 17px sans-serif; z-index: 10;';
    var text = document.createElement('div');
    text.textContent = 'The replay of ' + replay.name + ' has ended.';
    text.style.cssText = 'text-align: center; padding: 0 24px 10px; overflow-wrap: anywhere;';
    panel.appendChild(text);
    panel.appendChild(button('Watch again', function () { location.reload(); }));
    panel.appendChild(button('Play the game', function () { location.assign(pageWith({}, [])); }));
    document.body.appendChild(panel);
  };

  // A replay file dropped anywhere on the page.
  function carriesFiles(e) { return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0; }
  addEventListener('dragover', function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  addEventListener('drop', function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    var file = e.dataTransfer.files[0];
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      openStore(function (err, db) {
        if (err) { console.error('Cannot keep the dropped replay: ' + err.message); return; }
        var put = db.transaction('files', 'readwrite').objectStore('files').put({ name: file.name, bytes: buffer }, 'dropped');
        put.onsuccess = function () {
          location.assign(pageWith({ replay: DROPPED + encodeURIComponent(file.name) }, OUTPUTS));
        };
        put.onerror = function () { console.error('Cannot keep the dropped replay: ' + put.error); };
      });
    });
  });
})();
