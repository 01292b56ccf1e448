// A phone's habits. The screen's safe insets come from CSS env(safe-area-inset-*) (with
// viewport-fit=cover the page reaches under a notch; those values say how far): a hidden probe
// element is padded by them and its computed padding read, as scripts cannot read env() directly.
// A screen wake lock is held while a match runs; a browser drops it by itself when the page goes
// out of sight, so it is asked for again when the page comes back. A phone goes fullscreen on the
// first tap, since browsers allow that only in answer to the player's own gesture.
(function () {
  var phone = { running: false, lock: null, probe: null, insetsRead: null, insetsAt: 0 };
  Module.sharkPhone = phone;

  // Asked every frame: read again when the page changes size or turns, and once a second besides
  // (reading computed style costs a style pass).
  addEventListener('resize', function () { phone.insetsRead = null; });
  phone.insets = function () {
    var now = performance.now();
    if (!phone.insetsRead || now - phone.insetsAt > 1000) {
      phone.insetsRead = readInsets();
      phone.insetsAt = now;
    }
    return phone.insetsRead;
  };

  function readInsets() {
    var canvas = Module.canvas;
    if (!phone.probe) {
      var p = document.createElement('div');
      p.style.cssText = 'position: fixed; left: 0; top: 0; width: 0; height: 0; visibility: hidden; pointer-events: none;' +
        'padding: env(safe-area-inset-top, 0px) env(safe-area-inset-right, 0px) env(safe-area-inset-bottom, 0px) ' +
        'env(safe-area-inset-left, 0px);';
      document.body.appendChild(p);
      phone.probe = p;
    }
    var s = getComputedStyle(phone.probe), w = canvas.getBoundingClientRect().width;
    var k = w > 0 ? canvas.width / w : 1;  // CSS pixels to the canvas's
    return [parseFloat(s.paddingLeft) * k, parseFloat(s.paddingTop) * k, parseFloat(s.paddingRight) * k,
            parseFloat(s.paddingBottom) * k].map(function (v) { return Math.round(v) || 0; });
  }

  function lock() {
    if (!phone.running || phone.lock || document.hidden || !navigator.wakeLock) return;
    phone.lock = 'asking';
    navigator.wakeLock.request('screen').then(function (sentinel) {
      phone.lock = sentinel;
      sentinel.addEventListener('release', function () { if (phone.lock === sentinel) phone.lock = null; });
      if (!phone.running) release();  // the match ended while the browser answered
    }, function (err) {
      phone.lock = null;
      console.warn('No screen wake lock: ' + err.message);
    });
  }
  function release() {
    var held = phone.lock;
    phone.lock = null;
    if (held && held !== 'asking') held.release();
  }
  phone.matchRunning = function (running) {
    phone.running = running;
    if (running) lock(); else release();
  };
  document.addEventListener('visibilitychange', function () { if (document.hidden) release(); else lock(); });

  // Fullscreen on the first tap of a touch screen; a desktop keeps its window (F11 is the browser's).
  var asked = false;
  addEventListener('pointerdown', function (e) {
    if (asked || e.pointerType !== 'touch' || document.fullscreenElement) return;
    var el = document.documentElement;
    if (!el.requestFullscreen) return;
    asked = true;
    el.requestFullscreen({ navigationUI: 'hide' }).catch(function (err) {
      console.warn('No fullscreen: ' + err.message);
    });
  }, true);
})();
