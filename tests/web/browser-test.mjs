// Browser tests of the WebAssembly build: serves build-web/ on the loopback, drives Debian's
// Chromium headless over the DevTools protocol, and checks the page as a player would see it.
// Prints the measured figures at the end. Exit code 0 when every check passed.
//   node tests/web/browser-test.mjs <build-web> <chromium> [<native sharkarena>]
import { createServer } from 'node:http';
import { readFileSync, writeFileSync, statSync, existsSync, mkdtempSync, rmSync, readdirSync } from 'node:fs';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { createServer as createTcpServer } from 'node:net';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { join, extname, normalize } from 'node:path';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [webDir, chromium, nativeGame] = process.argv.slice(2);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.mp3': 'audio/mpeg' };
let failSongs = false;  // the song server answers 503 while set
let failCode = false;   // the page's code (sharkarena.wasm) answers 500 while set
const songRequests = [];
const fontRequests = [];  // the faces the page fetches the first time a label needs them

const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  if (failCode && path === '/sharkarena.wasm') { res.writeHead(500, 'Internal Server Error'); res.end('broken'); return; }
  if (path.startsWith('/songs/')) {
    songRequests.push(path);
    if (failSongs) { res.writeHead(503, 'Service Unavailable'); res.end('down'); return; }
  }
  if (path.startsWith('/fonts/')) fontRequests.push(path);
  const file = join(webDir, path === '/' ? 'index.html' : path);
  if (!existsSync(file) || !statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
  res.end(readFileSync(file));
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

const profile = mkdtempSync(join(tmpdir(), 'shark-chromium-'));
const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
              `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, args, headless: 'new' });

let failures = 0, passes = 0;
const figures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) passes++; else failures++;
}

// A fresh incognito context. Right after another one closed, Chromium now and then answers the
// request with "Session with given id not found": asked again a moment later, it makes one.
async function incognito() {
  for (let attempt = 1; ; attempt++) {
    try {
      return await browser.createIncognitoBrowserContext();
    } catch (error) {
      if (attempt === 3 || !/Session with given id not found/.test(String(error))) throw error;
      await new Promise(r => setTimeout(r, 500));
    }
  }
}

// Opens the page with a query; collects the console lines and the JSON events among them.
async function open(page, query, from = base) {
  const lines = [];
  page.removeAllListeners('console');
  page.on('console', m => lines.push(m.text()));
  page.on('pageerror', e => lines.push('pageerror: ' + e.message));
  const started = Date.now();
  await page.goto(from + query, { waitUntil: 'load' });
  return { lines, started, events: () => lines.filter(l => l.startsWith('{')).map(l => JSON.parse(l)) };
}

async function waitFor(predicate, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    if (await predicate()) return true;
    await new Promise(r => setTimeout(r, 100));
  }
  return false;
}

// Decodes a screenshot in the page: the pixels of the rectangle (x, y, w, h) in page units, as RGBA bytes.
async function pixels(page, png, x, y, w, h) {
  return page.evaluate(async (data, x, y, w, h) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    const g = c.getContext('2d');
    const r = devicePixelRatio;  // screenshots are in device pixels, the rectangle in page units
    g.drawImage(img, x * r, y * r, w * r, h * r, 0, 0, w, h);
    return Array.from(g.getImageData(0, 0, w, h).data);
  }, png.toString('base64'), x, y, w, h);
}

// How far a picture is from blank: the share of pixels away from its most common colour.
function awayFromMain(rgba) {
  const counts = new Map();
  for (let i = 0; i < rgba.length; i += 4) {
    const k = (rgba[i] >> 4) << 8 | (rgba[i + 1] >> 4) << 4 | (rgba[i + 2] >> 4);
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  return 1 - Math.max(...counts.values()) / (rgba.length / 4);
}

// Where the brightest twentieth of a w-wide picture lies: the joystick's handle is its lightest part.
function brightCentre(rgba, w) {
  const lum = [];
  for (let i = 0; i < rgba.length; i += 4) lum.push(rgba[i] + rgba[i + 1] + rgba[i + 2]);
  const cut = [...lum].sort((a, b) => b - a)[Math.floor(lum.length / 20)];
  let x = 0, y = 0, n = 0;
  lum.forEach((l, i) => { if (l >= cut) { x += i % w; y += Math.floor(i / w); n++; } });
  return { x: x / n, y: y / n };
}

function differingShare(a, b) {
  let differ = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 48) differ++;
  }
  return differ / (a.length / 4);
}

const readPrefs = page => page.evaluate(() => {
  try { return JSON.parse(new TextDecoder().decode(FS.readFile('/data/prefs.json'))); } catch (e) { return null; }
});
const sessions = prefs => prefs && prefs.values && prefs.values.quellio_open_session ? prefs.values.quellio_open_session.int : undefined;
const hasEvent = (run, test) => () => run.events().some(test);
const sleep = ms => new Promise(r => setTimeout(r, ms));
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const repo = fileURLToPath(new URL('../../', import.meta.url));
const header = (headers, name) => Object.entries(headers).find(([k]) => k.toLowerCase() === name)?.[1];

// A process serving the page (scripts/web serve, nginx) and stopped at the end.
const servers = [];
async function serveWith(command, args, env = {}) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  servers.push(child);
  let output = '';
  child.stdout.on('data', d => { output += d; });
  child.stderr.on('data', d => { output += d; });
  return { child, output: () => output };
}
async function freePort() {
  const probe = createTcpServer();
  await new Promise(r => probe.listen(0, '127.0.0.1', r));
  const port = probe.address().port;
  await new Promise(r => probe.close(r));
  return port;
}
async function answers(url, seconds) {
  return waitFor(async () => { try { return (await fetch(url)).ok; } catch (e) { return false; } }, seconds);
}

try {
  // The page loads and shows the main screen.
  {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const run = await open(page, '?seed=1&events=console');
    const shown = await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    figures.push(`page load to main screen: ${((Date.now() - run.started) / 1000).toFixed(2)} s`);
    await sleep(1500);  // the main screen's buttons pop in
    const png = await page.screenshot({ path: join(webDir, 'main-screen.png') });
    const share = awayFromMain(await pixels(page, png, 0, 0, 1280, 720));
    check(shown && share > 0.1, `the main screen shows (${(share * 100).toFixed(0)} % of it away from its main colour)`);
    const fps = await page.evaluate(() => new Promise(r => {
      let n = 0; const t0 = performance.now();
      const tick = () => { if (++n === 120) r(120000 / (performance.now() - t0)); else requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    }));
    figures.push(`frames per second in headless Chromium (main screen): ${fps.toFixed(1)}`);
    // F3: the frame-time overlay, a dark strip along the top left over the main screen's sea:
    // the share of that strip's pixels that came out much darker than before the key.
    const strip = async () => pixels(page, await page.screenshot(), 0, 0, 200, 16);
    const brightness = (rgba, i) => rgba[i] + rgba[i + 1] + rgba[i + 2];
    const before = await strip();
    await page.keyboard.press('F3');
    await sleep(500);
    const after = await strip();
    let darker = 0;
    for (let i = 0; i < after.length; i += 4) darker += brightness(after, i) < 0.6 * brightness(before, i);
    const darkShare = darker / (after.length / 4);
    check(darkShare > 0.5, `F3 shows the frame-time overlay in the page (${(darkShare * 100).toFixed(0)} % of the strip darker)`);
    await page.close();
  }

  // The world's maths gives the page the bits it gives the native build: a match recorded in one
  // plays out alike in the other only then. The page prints its table for ?maths-check.
  if (nativeGame && existsSync(nativeGame)) {
    const page = await browser.newPage();
    const run = await open(page, '?maths-check');
    const native = execFileSync(nativeGame, ['--maths-check'], { encoding: 'utf8' }).trim().split('\n');
    const mathsLine = l => /^[a-z0-9]+ 0x[0-9a-f]{8} 0x[0-9a-f]{8}( 0x[0-9a-f]{8})?$|^sweep [a-z0-9]+ \d+ 0x[0-9a-f]{16}$/.test(l);
    await waitFor(async () => run.lines.filter(mathsLine).length >= native.length, 30);
    const browserLines = run.lines.filter(mathsLine);
    const differ = native.filter((l, i) => browserLines[i] !== l);
    check(native.length > 0 && browserLines.length === native.length && differ.length === 0,
          `the page's maths gives the native build's bits (${browserLines.length} of ${native.length} lines` +
          (differ.length ? `; differ: ${differ.slice(0, 3).join(', ')}` : '') + ')');
    await page.close();
  } else {
    console.log("skip no native build given: the page's maths is not compared with it");
  }

  // A name in Chinese with an emoji: the page's first download holds neither face; the CJK
  // and emoji faces are fetched once the name field needs them, and the name is drawn with
  // them (in colour) instead of boxes. A player of its own: the name is put in its stored
  // preferences before the page that reads them opens.
  {
    const context = await incognito();
    const first = await context.newPage();
    await first.setViewport({ width: 1280, height: 720 });
    const before = fontRequests.length;
    const run = await open(first, '?seed=1&events=console');
    await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    // The data packs the Latin letters only: the whole text faces follow at once, nothing else.
    const whole = ['/fonts/DejaVuSans.ttf', '/fonts/DejaVuSans-Bold.ttf'];
    const arrived = await waitFor(() => first.evaluate(() => {
      try { return FS.stat('/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf').size > 500000; } catch (e) { return false; }
    }), 20);
    await sleep(1000);
    const asked = fontRequests.slice(before);
    check(arrived && whole.every(p => asked.includes(p)) && !asked.some(p => /wqy|Emoji/.test(p)),
          `a Latin main screen fetches the whole text faces and no other (${asked.join(', ') || 'none'})`);
    await first.evaluate(() => new Promise(r => {
      const prefs = { version: 1, values: { name_key: { string: '\u9ca8\u9c7c\ud83e\udd88' } } };
      FS.writeFile('/data/prefs.json', JSON.stringify(prefs));
      FS.syncfs(false, () => r());
    }));
    await first.close();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const named = await open(page, '?seed=1&events=console');
    await waitFor(hasEvent(named, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    const fetched = await waitFor(() => fontRequests.includes('/fonts/wqy-microhei.ttc') &&
                                        fontRequests.includes('/fonts/NotoColorEmoji.ttf'), 20);
    check(fetched, `the name fetches the CJK and emoji faces (${fontRequests.slice(before).join(', ') || 'none'})`);
    await sleep(1500);  // the faces are stored and the labels drawn again
    const png = await page.screenshot({ path: join(webDir, 'cjk-emoji-name.png') });
    // The name field is drawn in white on a pale box: the shark brings colours of its own.
    const field = await pixels(page, png, 400, 290, 480, 72);
    const hues = new Set();
    for (let i = 0; i < field.length; i += 4) {
      const [r, g, b] = [field[i], field[i + 1], field[i + 2]];
      if (Math.max(r, g, b) - Math.min(r, g, b) > 60) hues.add((r >> 5) << 6 | (g >> 5) << 3 | (b >> 5));
    }
    const failedFetch = named.lines.filter(l => l.includes('cannot fetch the font') || l.includes('cannot store the fetched'));
    check(hues.size >= 4 && failedFetch.length === 0,
          `the emoji is drawn in colour in the name field (${hues.size} colours)${failedFetch.length ? ': ' + failedFetch[0] : ''}`);
    // The buttons' click comes with the page, not over the songs' HTTP path.
    const silent = named.lines.filter(l => l.includes('the buttons stay silent'));
    check(silent.length === 0, `the buttons' click is loaded${silent.length ? ': ' + silent[0] : ''}`);
    await context.close();
  }

  // A phone plays a seeded match through the bot; a reload keeps the progress and the songs.
  {
    const page = await browser.newPage();
    await page.setViewport(phone);
    const query = '?seed=3&autoplay&duration=20&matches=1&events=console';
    const run = await open(page, query);
    const done = await waitFor(hasEvent(run, e => e.kind === 'result'), 120);
    const result = run.events().find(e => e.kind === 'result');
    check(done, `a seeded autoplay match on a phone's screen reaches its result (${result ? result.outcome + ', place ' + result.place : 'none'})`);
    await page.screenshot({ path: join(webDir, 'phone.png') });
    check(!run.lines.some(l => l.startsWith('pageerror')), 'no script errors: ' + run.lines.filter(l => l.startsWith('pageerror')).join('; '));
    await waitFor(async () => sessions(await readPrefs(page)) !== undefined, 10);
    const first = sessions(await readPrefs(page));
    const downloads = songRequests.length;

    const again = await open(page, query);
    const doneAgain = await waitFor(hasEvent(again, e => e.kind === 'result'), 120);
    const second = sessions(await readPrefs(page));
    check(doneAgain && first !== undefined && second === first + 1,
          `a reload keeps the session counter (${first} then ${second})`);
    // A win moves the player on to the next song, which is then fetched; the first one is not.
    const fetchedAgain = songRequests.slice(downloads).filter(p => songRequests.slice(0, downloads).includes(p));
    check(downloads === 5 && fetchedAgain.length === 0,
          `a downloaded song is not downloaded again (${downloads} files, then ${songRequests.slice(downloads).join(' ') || 'none'})`);

    if (nativeGame && existsSync(nativeGame)) {
      const dir = mkdtempSync(join(tmpdir(), 'shark-native-'));
      execFileSync(nativeGame, ['--headless', '--autoplay', '--seed', '3', '--duration', '20', '--data-dir', dir,
                                '--events', join(dir, 'events.jsonl')], { stdio: 'ignore' });
      const native = readFileSync(join(dir, 'events.jsonl'), 'utf8').trim().split('\n').map(l => JSON.parse(l));
      rmSync(dir, { recursive: true, force: true });
      // How long two lists agree from the start, and where they first part.
      const agreement = (a, b, what) => {
        let same = 0;
        while (same < a.length && same < b.length && a[same] === b[same]) same++;
        return `same seed, native and browser: the first ${same} ${what} agree (of ${a.length} and ${b.length})` +
               (same < Math.min(a.length, b.length) ? `; first difference: ${a[same]} / ${b[same]}` : '');
      };
      // The player's positions come from the physics steps, the other events mostly from frames,
      // whose interleaving with the steps follows the wall clock: the two are compared apart. The
      // bot moves its stick on drawn frames, so the positions part once the page's frames fall
      // otherwise than the native build's even 60 a second.
      const isPlayer = e => e.kind === 'player';
      const label = e => e.kind + ':' + JSON.stringify(e.msg ?? e.to ?? e.name ?? e.unit ?? '');
      const position = e => `${e.x.toFixed(3)},${e.y.toFixed(3)}`;
      figures.push(agreement(native.filter(e => !isPlayer(e)).map(label), run.events().filter(e => !isPlayer(e)).map(label), 'events'));
      figures.push(agreement(native.filter(isPlayer).map(position), run.events().filter(isPlayer).map(position), "player's positions"));
    }
    await page.close();
  }

  // A finger on a phone: tap play, then drag the on-screen joystick. A fresh player (its own,
  // empty IndexedDB): the progress stored above would bring stronger rivals that may eat the
  // shark while it is being steered.
  {
    const context = await incognito();
    const page = await context.newPage();
    await page.setViewport(phone);
    const run = await open(page, '?seed=2&duration=30&events=console');
    await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    await sleep(1500);
    // The canvas follows the 1920x1080 reference, scaled by the geometric mean of the two ratios,
    // but keeps at least 1080 units across: a phone held upright scales by its width.
    const scale = Math.min(Math.sqrt((390 / 1920) * (844 / 1080)), 390 / 1080);
    const at = (x, y) => ({ x: 195 + x * scale, y: 422 - y * scale });  // from the screen's centre, y up
    for (let i = 0; i < 20 && !run.events().some(e => e.kind === 'state' && e.to === 'Play'); i++) {
      const main = at(0, -210), hud = at(0, -60);
      await page.touchscreen.tap(main.x, main.y);
      await sleep(700);
      await page.touchscreen.tap(hud.x, hud.y);
      await sleep(700);
    }
    const playing = run.events().some(e => e.kind === 'state' && e.to === 'Play');
    check(playing, 'taps on the play buttons start a match');
    const stick = { x: 300 * scale, y: 844 - 280 * scale };
    const box = [Math.round(stick.x - 80), Math.round(stick.y - 80), 160, 160];
    const shotBefore = await page.screenshot({ path: join(webDir, 'phone-before-drag.png') });
    const before = await pixels(page, shotBefore, ...box);
    const worldBefore = await pixels(page, shotBefore, 0, 0, 390, 500);
    const lastPlayer = () => run.events().filter(e => e.kind === 'player').pop();
    const startedAt = lastPlayer();
    await page.touchscreen.touchStart(stick.x, stick.y);
    for (let i = 1; i <= 10; i++) {
      await page.touchscreen.touchMove(stick.x + 6 * i, stick.y - 3 * i);
      await sleep(30);
    }
    await sleep(800);
    const shotDuring = await page.screenshot({ path: join(webDir, 'phone-drag.png') });
    const during = await pixels(page, shotDuring, ...box);
    const worldDuring = await pixels(page, shotDuring, 0, 0, 390, 500);
    const steeredTo = lastPlayer();
    await page.touchscreen.touchEnd();
    const from = brightCentre(before, box[2]), to = brightCentre(during, box[2]);
    const world = differingShare(worldBefore, worldDuring);
    // The finger went 60 right and 30 up: the handle follows it to the right and upwards.
    check(playing && to.x - from.x > 15 && from.y - to.y > 5,
          `a drag moves the joystick's handle with the finger (by ${(to.x - from.x).toFixed(0)}, ${(from.y - to.y).toFixed(0)})`);
    // The shark swims the finger's way (right and up) and has turned to face it.
    const moved = startedAt && steeredTo ? { x: steeredTo.x - startedAt.x, y: steeredTo.y - startedAt.y } : null;
    check(moved && moved.x > 1 && moved.y > 0.5 && steeredTo.facing_x > 0.5 && steeredTo.facing_y > 0.2,
          `the drag steers the player's shark right and up (` + (moved ? `moved by ${moved.x.toFixed(1)}, ${moved.y.toFixed(1)}; ` +
          `facing ${steeredTo.facing_x.toFixed(2)}, ${steeredTo.facing_y.toFixed(2)}` : 'no position reported') +
          (run.events().some(e => e.kind === 'bus' && e.msg === 'Lose') ? '; eaten meanwhile)' : ')'));
    figures.push(`the view while steering: ${(world * 100).toFixed(0)} % of the upper screen changed in 0.8 s`);
    await page.screenshot({ path: join(webDir, 'phone-touch.png') });
    await context.close();
  }
  // A song server that fails: pressing play brings up the error pop-up instead of a hang.
  {
    const context = await incognito();  // its own, empty IndexedDB
    const page = await context.newPage();
    await page.setViewport(phone);
    failSongs = true;
    const run = await open(page, '?seed=4&events=console');
    await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    await sleep(1500);
    const scale = Math.min(Math.sqrt((390 / 1920) * (844 / 1080)), 390 / 1080);
    const shotMain = await page.screenshot();
    await page.touchscreen.tap(195, 422 + 210 * scale);
    const reported = await waitFor(() => run.lines.some(l => l.includes('HTTP 503')), 15);
    await sleep(500);
    const shotPopup = await page.screenshot({ path: join(webDir, 'phone-song-error.png') });
    const changed = differingShare(await pixels(page, shotMain, 0, 0, 390, 844), await pixels(page, shotPopup, 0, 0, 390, 844));
    check(reported && changed > 0.05 && !run.events().some(e => e.kind === 'state' && e.to === 'Play'),
          `a failing song server gives the error pop-up (${run.lines.filter(l => l.includes('503')).length} errors logged, ${(changed * 100).toFixed(0)} % of the screen changed)`);
    failSongs = false;
    await context.close();
  }

  // Code that does not load: the error screen gives the reason and a retry button, which loads
  // the page again once the server is well.
  {
    const context = await incognito();  // nothing cached
    const page = await context.newPage();
    await page.setViewport(phone);
    failCode = true;
    const run = await open(page, '?seed=1&events=console');
    const failed = await waitFor(() => page.evaluate(() => document.getElementById('loader').classList.contains('loader-failed')), 30);
    const reason = await page.evaluate(() => document.querySelector('#loader .loader-reason').textContent);
    const retryShown = await page.evaluate(() => { const b = document.querySelector('#loader .loader-retry'); return !!b && b.offsetParent !== null; });
    await page.screenshot({ path: join(webDir, 'phone-load-error.png') });
    failCode = false;
    const reloaded = page.waitForNavigation({ waitUntil: 'load' }).catch(() => null);
    await page.tap('#loader .loader-retry');
    await reloaded;
    const shown = await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    check(failed && /HTTP 500/.test(reason) && retryShown && shown,
          `code that does not load gives the error screen ("${reason}"), and its retry button loads the game`);
    await context.close();
  }

  // The headless page plays a whole seeded match with its songs fetched through the page (each
  // run in a fresh context: an empty IndexedDB), and the same match natively, in turns. Both must
  // play it, reach it on the same frame, and, when neither was eaten, play as many frames. What
  // the frames took, waits left out, gives the page-to-native figures: over the whole match, and
  // past the first 10 s, once the page has compiled the code it runs (it compiles as it goes).
  if (nativeGame && existsSync(nativeGame)) {
    const seed = 2, duration = 60;
    const summary = (text, events) => {
      const ran = Number((text.match(/Ran (\d+) frames/) || [])[1] || 0);
      const work = text.match(/Frame work: ([\d.]+) s, [\d.]+ us a frame; ([\d.]+) us a frame after/) || [];
      const play = events.find(e => e.kind === 'state' && e.to === 'Play');
      return { ran, work: Number(work[1] || NaN), settled: Number(work[2] || NaN), events,
               result: events.find(e => e.kind === 'result'), playFrame: play ? play.frame : -1,
               fullLength: /Match 1: win, .* 0 revives/.test(text) };
    };
    const pageMatch = async duration => {
      const context = await incognito();
      const page = await context.newPage();
      const t0 = Date.now();
      // The events go to a file in the page's memory, as natively to a file: a line on the console
      // costs the page far more than the frame that wrote it while the test listens.
      const run = await open(page, `?headless&autoplay&seed=${seed}&duration=${duration}&matches=1&events=/tmp/events.jsonl`);
      await waitFor(() => page.evaluate(() => Module.exitedAt !== undefined), 120);
      const wall = (Date.now() - t0) / 1000;
      const text = await page.evaluate(() => { try { return FS.readFile('/tmp/events.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; } });
      await context.close();
      return { ...summary(run.lines.join('\n'), text.split('\n').filter(l => l).map(l => JSON.parse(l))), wall };
    };
    const nativeMatch = duration => {
      const dir = mkdtempSync(join(tmpdir(), 'shark-native-'));
      const t0 = Date.now();
      const out = spawnSync(nativeGame, ['--headless', '--autoplay', '--seed', String(seed), '--duration', String(duration),
                                         '--data-dir', dir, '--events', join(dir, 'events.jsonl')], { encoding: 'utf8' });
      const wall = (Date.now() - t0) / 1000;
      const events = existsSync(join(dir, 'events.jsonl'))
        ? readFileSync(join(dir, 'events.jsonl'), 'utf8').split('\n').filter(l => l).map(l => JSON.parse(l)) : [];
      rmSync(dir, { recursive: true, force: true });
      return { ...summary(out.stdout + out.stderr, events), wall };
    };
    const pages = [], natives = [];
    for (let i = 0; i < 3; i++) {
      pages.push(await pageMatch(duration));
      natives.push(nativeMatch(duration));
    }
    const all = [...pages, ...natives];
    const [p, n] = [pages[0], natives[0]];
    const fetched = p.events.filter(e => e.kind === 'download');
    check(fetched.length === 5 && fetched.every(e => e.outcome === 'ok') && p.result !== undefined,
          `the headless page fetches its song and plays the match (${fetched.length} downloads, ` +
          `${fetched.filter(e => e.outcome === 'ok').length} ok; ${p.result ? p.result.outcome + ', ' + p.ran + ' frames' : 'no result'})`);
    const played = all.every(r => r.result !== undefined && r.work > 0 && r.settled > 0);
    const sameStart = all.every(r => r.playFrame === n.playFrame && r.playFrame > 0);
    const sameLength = !all.every(r => r.fullLength) || all.every(r => r.ran === n.ran);
    check(played && sameStart && sameLength,
          `the page and the native game play the same match: it starts on frame ${p.playFrame} and ${n.playFrame}, ` +
          `${pages.map(r => r.ran).join('/')} and ${natives.map(r => r.ran).join('/')} frames` + (sameLength ? '' : ' (lengths differ)'));
    if (played) {
      const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
      const whole = runs => median(runs.map(r => r.work * 1e6 / r.ran)), settled = runs => median(runs.map(r => r.settled));
      figures.push(`a match frame, page against native (seed ${seed}, ${duration} s, ${p.ran} frames, medians of 3 alternating runs): ` +
                   `past the first 10 s ${settled(pages).toFixed(1)} us and ${settled(natives).toFixed(1)} us, ratio ` +
                   `${(settled(pages) / settled(natives)).toFixed(2)} (goal: at most 1.3); the whole match ${whole(pages).toFixed(1)} us and ` +
                   `${whole(natives).toFixed(1)} us, ratio ${(whole(pages) / whole(natives)).toFixed(2)}; whole runs ` +
                   `${median(pages.map(r => r.wall)).toFixed(2)} s and ${median(natives.map(r => r.wall)).toFixed(2)} s`);
    }
  }

  // The page as a player's phone first gets it from `scripts/web serve`: compressed, on a slow
  // link (about 1.6 Mbit/s, 150 ms round trips), behind the loading screen. Over plain http as a
  // phone on the local network gets it (Chromium asks for Brotli on https and the loopback only:
  // here it is told to ask for gzip), and over https with a certificate made here, which this
  // test's pages accept, as a real host sends it (Brotli).
  const servePort = await freePort();
  const serve = await serveWith('/usr/bin/python3', [join(repo, 'scripts', 'web-serve'), '--root', webDir, '--port', String(servePort)],
                                { SHARK_WEB_QUIET: '1' });
  const served = `http://127.0.0.1:${servePort}/`;
  check(await answers(served, 15), 'scripts/web serve serves the page' + (serve.output() ? ': ' + serve.output().trim() : ''));
  async function firstVisit(address, acceptEncoding) {
    const context = await incognito();
    const page = await context.newPage();
    await page.setViewport(phone);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Security.setIgnoreCertificateErrors', { ignore: true });
    if (acceptEncoding) await cdp.send('Network.setExtraHTTPHeaders', { headers: { 'Accept-Encoding': acceptEncoding } });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                                                         uploadThroughput: 0.75e6 / 8 });
    const encodings = {};
    let sent = 0;
    cdp.on('Network.responseReceived', e => { encodings[new URL(e.response.url).pathname] = header(e.response.headers, 'content-encoding') || 'none'; });
    cdp.on('Network.loadingFinished', e => { sent += e.encodedDataLength; });
    const run = await open(page, '?seed=1&events=console', address);
    await sleep(4000);
    const loading = await page.evaluate(() => ({ text: document.querySelector('#loader .loader-text').textContent,
                                                 bar: document.querySelector('#loader').getAttribute('aria-valuenow') }));
    const picture = await page.screenshot();
    const shown = await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 90);
    const seconds = (Date.now() - run.started) / 1000;
    const bytes = sent;  // to the main screen: the whole text faces follow it
    await context.close();
    return { shown, seconds, bytes, encodings, loading, picture };
  }
  const big = ['/sharkarena.wasm', '/sharkarena.data', '/sharkarena.js', '/loader.js'];
  {
    const visit = await firstVisit(served, 'gzip, deflate');
    writeFileSync(join(webDir, 'phone-loading.png'), visit.picture);
    check(visit.shown && /^Loading the game \(\d+\.\d of \d+\.\d MB\)/.test(visit.loading.text) && Number(visit.loading.bar) > 0,
          `a first visit shows the loading bar, naming what loads in MB ("${visit.loading.text}", ${visit.loading.bar} %), then the main screen`);
    check(big.every(p => visit.encodings[p] === 'gzip'),
          `scripts/web serve sends the page compressed (${big.map(p => p.slice(1) + ': ' + visit.encodings[p]).join(', ')})`);
    figures.push(`a first visit at 1.6 Mbit/s with 150 ms round trips, from scripts/web serve over http (gzip): ${(visit.bytes / 1e6).toFixed(2)} MB as sent, ` +
                 `the main screen after ${visit.seconds.toFixed(1)} s (goal: at most 6 s)`);
  }
  const certDir = mkdtempSync(join(tmpdir(), 'shark-tls-'));
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
                                     '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1', '-days', '2',
                                     '-keyout', join(certDir, 'key.pem'), '-out', join(certDir, 'cert.pem')]);
  if (made.status === 0) {
    const tlsPort = await freePort();
    await serveWith('/usr/bin/python3', [join(repo, 'scripts', 'web-serve'), '--root', webDir, '--port', String(tlsPort),
                                         '--cert', join(certDir, 'cert.pem'), '--key', join(certDir, 'key.pem')], { SHARK_WEB_QUIET: '1' });
    const visit = await firstVisit(`https://127.0.0.1:${tlsPort}/`);
    check(visit.shown && big.every(p => visit.encodings[p] === 'br'),
          `over https the page goes out as Brotli and reaches the main screen (${big.map(p => p.slice(1) + ': ' + visit.encodings[p]).join(', ')})`);
    figures.push(`the same first visit over https (Brotli): ${(visit.bytes / 1e6).toFixed(2)} MB as sent, the main screen after ${visit.seconds.toFixed(1)} s`);
  } else {
    console.log('skipped the https first visit: openssl could not make a certificate');
  }
  rmSync(certDir, { recursive: true, force: true });

  // After one visit that played, the page can be installed, and a reload with the network off
  // reaches the main screen and plays the stored song. In the browser's own profile: an
  // incognito page is never installable. Nothing else there uses this server's origin.
  {
    const page = await browser.newPage();
    await page.setViewport(phone);
    const query = '?seed=6&autoplay&duration=6&matches=1&events=console';
    const run = await open(page, query, served);
    const played = await waitFor(hasEvent(run, e => e.kind === 'result'), 120);
    const controlled = await waitFor(() => page.evaluate(() => !!navigator.serviceWorker.controller), 30);
    const cdp = await page.target().createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(played && controlled && installabilityErrors.length === 0,
          `the page is installable: its worker is in charge and Chromium reports no installability errors ` +
          `(${installabilityErrors.map(e => e.errorId).join(', ') || 'none'})`);
    // One cache, named after this build, holding the page, its code, its data and the song the
    // match fetched.
    const build = (readFileSync(join(webDir, 'sw.js'), 'utf8').match(/const CACHE = '([^']+)'/) || [])[1];
    const wanted = ['/index.html', '/sharkarena.wasm', '/sharkarena.data', '/sharkarena.js', '/songs/Reef1.mp3', '/songs/Reef.mp3',
                    '/fonts/DejaVuSans.ttf', '/fonts/DejaVuSans-Bold.ttf', '/fonts/Lohit-Devanagari.ttf'];
    const listCache = () => page.evaluate(async () => {
      const names = await caches.keys();
      const entries = {};
      for (const name of names) entries[name] = (await (await caches.open(name)).keys()).map(r => new URL(r.url).pathname);
      return entries;
    });
    let cached = {};
    // What the page fetched before the worker was in charge is handed to it afterwards.
    await waitFor(async () => { cached = await listCache(); return wanted.every(p => (cached[build] || []).includes(p)); }, 15);
    const kept = cached[build] || [];
    check(Object.keys(cached).length === 1 && wanted.every(p => kept.includes(p)),
          `the worker keeps the page, its code, its data, the text faces and the fetched song in the build's cache ` +
          `(${Object.keys(cached).join(', ')}: ${wanted.filter(p => kept.includes(p)).length} of ${wanted.length} kept)`);
    // A win moves the player on to a song not fetched yet: the stored level goes back to the
    // first song, the one this visit stored, as for a player who has not won yet.
    await page.evaluate(() => new Promise(resolve => {
      const prefs = JSON.parse(new TextDecoder().decode(FS.readFile('/data/prefs.json')));
      if (prefs.values) delete prefs.values.level_key;
      FS.writeFile('/data/prefs.json', JSON.stringify(prefs));
      FS.syncfs(false, resolve);
    }));
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    const offline = await open(page, query, served);
    const main = await waitFor(hasEvent(offline, e => e.kind === 'bus' && e.msg === 'Init'), 60);
    const done = await waitFor(hasEvent(offline, e => e.kind === 'result'), 120);
    const layers = offline.events().filter(e => e.kind === 'layer').length;
    const downloads = offline.events().filter(e => e.kind === 'download');
    const wholeFaces = await page.evaluate(() => ['DejaVuSans', 'DejaVuSans-Bold'].filter(face => {
      try { return FS.stat(`/usr/share/fonts/truetype/dejavu/${face}.ttf`).size > 500000; } catch (e) { return false; }
    }).length);
    check(main && done && layers > 0 && downloads.length === 0 && wholeFaces === 2,
          `offline, a reload reaches the main screen and plays the stored song (${main ? 'main screen' : 'no main screen'}, ` +
          `${done ? 'a result' : 'no result'}, ${layers} music layers joined, ${downloads.length} downloads, ` +
          `${wholeFaces} of 2 whole text faces from the worker)`);
    // The main screen as the installed app shows it, still offline: headless Chromium cannot
    // install, so the standalone display mode is emulated where the protocol knows it.
    await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'display-mode', value: 'standalone' }] }).catch(() => {});
    const still = await open(page, '?seed=6&events=console', served);
    const opened = await waitFor(hasEvent(still, e => e.kind === 'bus' && e.msg === 'Init'), 60);
    check(opened, 'offline, the installed page opens on its main screen again');
    await sleep(1500);
    await page.screenshot({ path: join(webDir, 'phone-installed.png') });
    await page.close();
  }

  // The same page under Debian's nginx with the site block the README gives (web/nginx-site.conf),
  // on the loopback.
  if (existsSync('/usr/sbin/nginx')) {
    const dir = mkdtempSync(join(tmpdir(), 'shark-nginx-'));
    const port = await freePort();
    const site = readFileSync(join(repo, 'web', 'nginx-site.conf'), 'utf8')
      .replace(/listen 8080;/, `listen 127.0.0.1:${port};`).replace(/root \/srv\/sharkarena;/, `root ${webDir};`);
    writeFileSync(join(dir, 'site.conf'), site);
    writeFileSync(join(dir, 'nginx.conf'), [
      'daemon off;', 'worker_processes 1;', `pid ${dir}/nginx.pid;`, `error_log ${dir}/error.log;`,
      process.getuid && process.getuid() === 0 ? 'user root;' : '',
      'events { worker_connections 64; }',
      `http { access_log off; client_body_temp_path ${dir}/body; proxy_temp_path ${dir}/proxy; fastcgi_temp_path ${dir}/fastcgi; ` +
      `uwsgi_temp_path ${dir}/uwsgi; scgi_temp_path ${dir}/scgi; include ${dir}/site.conf; }`].join('\n'));
    const nginx = await serveWith('/usr/sbin/nginx', ['-p', dir, '-e', `${dir}/error.log`, '-c', `${dir}/nginx.conf`]);
    const nginxBase = `http://127.0.0.1:${port}/`;
    const up = await answers(nginxBase, 15);
    const context = await incognito();
    const page = await context.newPage();
    await page.setViewport(phone);
    const encodings = {};
    page.on('response', r => { encodings[new URL(r.url()).pathname] = r.headers()['content-encoding'] || 'none'; });
    const run = await open(page, '?seed=1&events=console', nginxBase);
    const shown = up && await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 60);
    check(shown && encodings['/sharkarena.wasm'] === 'gzip',
          `nginx serves the page with the README's site block: the main screen shows, the code goes out as ${encodings['/sharkarena.wasm']}` +
          (up ? '' : `; nginx did not answer: ${nginx.output().trim()} ${existsSync(join(dir, 'error.log')) ? readFileSync(join(dir, 'error.log'), 'utf8').trim() : ''}`));
    await context.close();
    nginx.child.kill();
    rmSync(dir, { recursive: true, force: true });
  } else {
    console.log('skip nginx is not installed (Debian: nginx-light): the page is not run under it');
  }

  // Main-thread script time per frame of a windowed match on a phone's page with the CPU
  // slowed 4 times, about a mid-range phone. The events go to a file in the page's memory.
  {
    const context = await incognito();
    const page = await context.newPage();
    await page.setViewport(phone);
    const cdp = await page.target().createCDPSession();
    await open(page, '?seed=1&autoplay&duration=20&matches=1&events=/tmp/events.jsonl', served);
    await waitFor(() => page.evaluate(() => Module.frameWork !== undefined), 60);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const ended = await waitFor(() => page.evaluate(() => Module.exitedAt !== undefined), 240);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const { times, events } = await page.evaluate(() => ({
      times: Array.from(Module.frameWork.ms.subarray(0, Math.min(Module.frameWork.count, Module.frameWork.ms.length))),
      events: (() => { try { return FS.readFile('/tmp/events.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; } })() }));
    const list = events.split('\n').filter(l => l).map(l => JSON.parse(l));
    const play = list.find(e => e.kind === 'state' && e.to === 'Play'), result = list.find(e => e.kind === 'result');
    const inMatch = play && result ? times.slice(play.frame, result.frame).sort((a, b) => a - b) : [];
    check(ended && inMatch.length > 100, `a windowed match plays to its result with the CPU slowed 4 times (${inMatch.length} match frames)`);
    if (inMatch.length > 0) {
      const at = q => inMatch[Math.min(inMatch.length - 1, Math.floor(q * inMatch.length))].toFixed(2);
      figures.push(`main-thread script time per match frame, CPU slowed 4x, phone page: p50 ${at(0.5)} ms, p95 ${at(0.95)} ms ` +
                   `(goal: p95 at most 4 ms; ${inMatch.length} frames)`);
    }
    await context.close();
  }

  // The nick name on a phone: a tap on the field focuses a real input element (the on-screen
  // keyboard's), and text sent as a keyboard, an IME or a fast typist sends it reaches the field.
  {
    const context = await incognito();
    const page = await context.newPage();
    await page.setViewport(phone);
    const run = await open(page, '?seed=6&events=console');
    await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    await sleep(1500);
    const scale = Math.min(Math.sqrt((390 / 1920) * (844 / 1080)), 390 / 1080);
    const storedName = async () => { const p = await readPrefs(page); return p && p.values.name_key ? p.values.name_key.string : null; };
    const nameIs = async want => waitFor(async () => await storedName() === want, 3);
    const active = () => page.evaluate(() => document.activeElement.tagName);
    await page.touchscreen.tap(195, 422 - 50 * scale);
    // The game takes the tap in its next frame and puts the page's text box over the field.
    for (let waited = 0; waited < 5000 && await active() !== 'INPUT'; waited += 100) await sleep(100);
    check(await active() === 'INPUT', `a tap on the name field focuses an input element (${await active()})`);
    const cdp = await page.target().createCDPSession();
    const selectAll = () => page.evaluate(() => document.activeElement.select && document.activeElement.select());

    await selectAll();
    await cdp.send('Input.insertText', { text: '鲨鱼' });
    check(await nameIs('鲨鱼'), `an on-screen keyboard's text reaches the field (${await storedName()})`);
    await page.keyboard.sendCharacter('🦈');
    check(await nameIs('鲨鱼🦈'), `an emoji reaches the field (${await storedName()})`);

    await selectAll();
    await cdp.send('Input.imeSetComposition', { text: 'sha', selectionStart: 3, selectionEnd: 3 });
    const composing = await nameIs('sha');
    await cdp.send('Input.insertText', { text: '鲨' });
    check(composing && await nameIs('鲨'), `an IME's composition shows, then its choice stays (${await storedName()})`);

    await selectAll();
    await cdp.send('Input.insertText', { text: 'A name far longer than sixteen' });
    check(await nameIs('A name far longe'), `the field's character limit holds for a paste (${await storedName()})`);

    // "You", three Backspaces and "Finn", 30 ms a key.
    await selectAll();
    await page.keyboard.type('You', { delay: 30 });
    for (let i = 0; i < 3; i++) { await page.keyboard.press('Backspace'); await sleep(30); }
    await page.keyboard.type('Finn', { delay: 30 });
    check(await nameIs('Finn'), `fast typing loses nothing (${await storedName()})`);
    await page.keyboard.press('Enter');
    // The game ends the edit in its next frame; a slow machine may take a while to run it.
    for (let waited = 0; waited < 5000 && await active() === 'INPUT'; waited += 100) await sleep(100);
    check(await active() !== 'INPUT', `Enter ends the edit (${await active()})`);
    await cdp.detach();
    await context.close();
  }

  // A phone's habits: the notch's insets reach the game, a wake lock is held while a match runs
  // and let go after it, the first tap asks for fullscreen, and a page out of focus stands still.
  {
    const context = await incognito();
    const page = await context.newPage();
    await page.setViewport(phone);
    // The browser's own wake lock and fullscreen answer a headless page as they please: these
    // record what the page asks for instead.
    await page.evaluateOnNewDocument(() => {
      window.phoneLog = { locks: 0, released: 0, fullscreen: 0 };
      Object.defineProperty(navigator, 'wakeLock', { value: { request: () => {
        phoneLog.locks++;
        const sentinel = new EventTarget();
        sentinel.release = () => { phoneLog.released++; return Promise.resolve(); };
        return Promise.resolve(sentinel);
      } } });
      Element.prototype.requestFullscreen = function () { phoneLog.fullscreen++; return Promise.resolve(); };
    });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34 } });
    // The main screen first, without the bot, which would leave it before the picture is taken.
    const still = await open(page, '?seed=7&events=console');
    await waitFor(hasEvent(still, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    const insets = await page.evaluate(() => Module.sharkPhone.insets());
    check(insets[1] === 141 && insets[3] === 102, `the page hands the notch's insets to the game (${insets.join(', ')} canvas pixels)`);
    await sleep(1000);
    // The main screen's settings panel, whose top stands 40 layout units (about 15 CSS px at this
    // width) below the top of the safe area, starts below the notch's 47 CSS pixels; the sea, drawn
    // behind the screens, shows above it.
    const shot = await page.screenshot({ path: join(webDir, 'phone-notch.png') });
    const column = await pixels(page, shot, 340, 0, 1, 120);
    let top = -1;
    for (let y = 0; y < 120 && top < 0; y++) {
      if (column[y * 4] + column[y * 4 + 1] + column[y * 4 + 2] < 230) top = y;  // the panel's navy, not the sea
    }
    check(top >= 47 + 12 && top <= 47 + 18, `the screens stand clear of the notch (the settings panel starts ${top} CSS px down)`);

    const run = await open(page, '?seed=7&autoplay&duration=8&matches=1&events=console');

    const playing = await waitFor(hasEvent(run, e => e.kind === 'state' && e.to === 'Play'), 60);
    await sleep(300);
    const during = await page.evaluate(() => ({ ...phoneLog }));
    check(playing && during.locks >= 1 && during.released < during.locks,
          `a wake lock is held while the match runs (${during.locks} asked, ${during.released} let go)`);

    // Away from the page (another app, another window): no frame runs, so the match stands still.
    const lastT = () => { const e = run.events().filter(e => typeof e.match_t === 'number').pop(); return e ? e.match_t : -1; };
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await sleep(300);
    const away = run.events().length, awayT = lastT();
    await sleep(1500);
    const stood = run.events().length === away;
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await sleep(1500);
    check(stood && run.events().length > away,
          `a page out of focus stands still and runs on when it is back (${away} events at ${awayT.toFixed(2)} s, then ${run.events().length})`);

    await waitFor(hasEvent(run, e => e.kind === 'result'), 60);
    await sleep(500);
    const after = await page.evaluate(() => ({ ...phoneLog }));
    check(after.released === after.locks && after.locks >= 1, `the wake lock is let go on the result screen (${after.locks} asked, ${after.released} let go)`);

    await page.touchscreen.tap(195, 600);
    await page.touchscreen.tap(195, 600);
    const fullscreen = await page.evaluate(() => phoneLog.fullscreen);
    check(fullscreen === 1, `the first tap asks for fullscreen, once (${fullscreen})`);
    await cdp.detach();
    await context.close();
  }

  // Replays. A seeded match on a phone, steered by touch drags, is recorded by the page as it
  // plays; "Save replay" on its result screen downloads the file. The page plays the file back
  // (headless, given by address) with the same events, byte for byte; the native game plays it
  // with the same world events from Play on; dropped on the page, it plays again at the
  // recorded pace. A cut-short file and one from another build are refused with the reason.
  {
    const context = await browser.createIncognitoBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    const saved = mkdtempSync(join(tmpdir(), 'shark-saved-'));
    const cdp = await page.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: saved, browserContextId: context.id });
    const run = await open(page, '?seed=2&duration=12&events=console');
    await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 30);
    await sleep(1500);
    const scale = Math.min(Math.sqrt((390 / 1920) * (844 / 1080)), 390 / 1080);
    const at = (x, y) => ({ x: 195 + x * scale, y: 422 - y * scale });
    const seen = test => run.events().some(test);
    for (let i = 0; i < 20 && !seen(e => e.kind === 'state' && e.to === 'Play'); i++) {
      const main = at(0, -210), hud = at(0, -60);
      await page.touchscreen.tap(main.x, main.y);
      await sleep(700);
      await page.touchscreen.tap(hud.x, hud.y);
      await sleep(700);
    }
    // Drags four ways until the match ends; eaten, the revive panel's way home ends it too.
    const stick = { x: 300 * scale, y: 844 - 280 * scale };
    const ways = [[6, -3], [-5, -4], [2, 6], [-6, 1]];
    for (let d = 0; d < 40 && !seen(e => e.kind === 'result'); d++) {
      if (seen(e => e.kind === 'bus' && e.msg === 'Lose')) {
        const home = at(0, -250);
        await page.touchscreen.tap(home.x, home.y);
        await sleep(1000);
        continue;
      }
      const [dx, dy] = ways[d % ways.length];
      await page.touchscreen.touchStart(stick.x, stick.y);
      for (let i = 1; i <= 10; i++) {
        await page.touchscreen.touchMove(stick.x + dx * i, stick.y + dy * i);
        await sleep(30);
      }
      await sleep(500);
      await page.touchscreen.touchEnd();
    }
    const ended = await waitFor(hasEvent(run, e => e.kind === 'result'), 20);
    await sleep(1000);  // the result screen has faded in
    const save = at(260, -430);
    await page.touchscreen.tap(save.x, save.y);
    const files = () => readdirSync(saved).filter(f => f.endsWith('.replay'));
    await waitFor(() => files().length > 0, 10);
    const name = files()[0] || '';
    const recorded = run.lines.filter(l => l.startsWith('{'));
    const drags = recorded.filter(l => l.includes('"kind":"player"')).length;
    check(ended && /^sharkarena-seed2-\d{4}-\d\d-\d\d-\d{4}\.replay$/.test(name),
          `"Save replay" on the result screen downloads the match (${name || 'nothing'}, after ${drags} player events)`);
    const file = name ? join(saved, name) : '';
    const bytes = file ? readFileSync(file) : Buffer.alloc(0);
    await context.close();

    // Events of a page whose run writes them to a file in its memory, once the run has ended.
    const eventsOf = async (page, path) => {
      await waitFor(() => page.evaluate(() => Module.exitedAt !== undefined), 90);
      const text = await page.evaluate(p => { try { return FS.readFile(p, { encoding: 'utf8' }); } catch (e) { return ''; } }, path);
      return text.split('\n').filter(l => l);
    };
    // How long two lists of lines agree, and the first lines that part.
    const agree = (a, b) => {
      let same = 0;
      while (same < a.length && same < b.length && a[same] === b[same]) same++;
      return { same, all: same === a.length && same === b.length,
               first: same < Math.max(a.length, b.length) ? `; first difference: ${a[same] || 'none'} / ${b[same] || 'none'}` : '' };
    };
    // The result line's "objects" counts the scene's objects, among them the leader lines the
    // HUD's name markers make only when drawn: a headless replay of a drawn match counts fewer.
    const undrawn = lines => lines.map(l => l.replace(/"objects":\d+,/, ''));
    writeFileSync(join(webDir, 'test-match.replay'), bytes);
    {
      const c = await browser.createIncognitoBrowserContext();
      const p = await c.newPage();
      await p.setViewport(phone);
      const r = await open(p, '?replay=test-match.replay&headless&events=/tmp/replayed.jsonl');
      const replayed = await eventsOf(p, '/tmp/replayed.jsonl');
      const a = agree(undrawn(recorded), undrawn(replayed));
      check(bytes.length > 0 && a.all && r.lines.some(l => /Replay: played (\d+) of the \1 frames/.test(l)),
            `the page plays its saved replay headless with the same events (${a.same} of ${recorded.length} and ${replayed.length} lines)${a.first}`);
      await c.close();
    }
    // Natively: every field of every event from Play on but the drawn objects (the download
    // lines before it differ: the page fetches its songs by address, the native game reads its
    // packaged files).
    if (nativeGame && file) {
      const dir = mkdtempSync(join(tmpdir(), 'shark-native-'));
      const out = spawnSync(nativeGame, ['--replay', file, '--replay-any-build', '--headless', '--events', join(dir, 'events.jsonl')],
                            { encoding: 'utf8' });
      const native = existsSync(join(dir, 'events.jsonl')) ? readFileSync(join(dir, 'events.jsonl'), 'utf8').split('\n').filter(l => l) : [];
      rmSync(dir, { recursive: true, force: true });
      const fromPlay = lines => lines.slice(lines.findIndex(l => l.includes('"kind":"state"') && l.includes('"to":"Play"')));
      const a = agree(undrawn(fromPlay(recorded)), undrawn(fromPlay(native)));
      check(out.status === 0 && a.all && a.same > 0,
            `the native game replays the page's match with the same world events from Play on (${a.same} of ` +
            `${fromPlay(recorded).length} and ${fromPlay(native).length})${a.first}` + (out.status ? `; exit ${out.status}: ${out.stderr.trim().split('\n').pop()}` : ''));
    }
    // Dropped on the page: it opens again to play the file at the recorded pace.
    {
      const c = await browser.createIncognitoBrowserContext();
      const p = await c.newPage();
      await p.setViewport(phone);
      let r = await open(p, '?events=console');
      await waitFor(() => r.events().some(e => e.kind === 'bus' && e.msg === 'Init'), 30);
      const opened = p.waitForNavigation({ timeout: 20000 }).catch(() => null);
      await p.evaluate(b64 => {
        const file = new File([Uint8Array.from(atob(b64), ch => ch.charCodeAt(0))], 'my match.replay');
        const carried = new DataTransfer();
        carried.items.add(file);
        const over = new DragEvent('dragover', { dataTransfer: carried, bubbles: true, cancelable: true });
        document.getElementById('canvas').dispatchEvent(over);
        document.getElementById('canvas').dispatchEvent(new DragEvent('drop', { dataTransfer: carried, bubbles: true, cancelable: true }));
      }, bytes.toString('base64'));
      await opened;
      r = { lines: [] };
      p.on('console', m => r.lines.push(m.text()));
      const t0 = Date.now();
      const over = await waitFor(() => p.evaluate(() => !!document.getElementById('replay-ended')), 60);
      const took = (Date.now() - t0) / 1000;
      const a = agree(recorded, r.lines.filter(l => l.startsWith('{')));
      const lastT = JSON.parse(recorded[recorded.length - 1] || '{"t":0}').t;
      await p.screenshot({ path: join(webDir, 'replay-ended.png') });
      check(over && a.all && took >= lastT * 0.9,
            `a dropped replay plays at the recorded pace with the same events (${took.toFixed(1)} s for ${lastT.toFixed(1)} s recorded; ` +
            `${a.same} of ${recorded.length} lines)${a.first}`);
      await c.close();
    }
    rmSync(join(webDir, 'test-match.replay'), { force: true });
    rmSync(saved, { recursive: true, force: true });

    // Refused: cut short, and another build's, which the player may still play.
    const cut = bytes.subarray(0, Math.max(0, bytes.length - 5));
    writeFileSync(join(webDir, 'test-cut.replay'), cut);
    const c = await browser.createIncognitoBrowserContext();
    const p = await c.newPage();
    await p.setViewport(phone);
    const reason = () => p.evaluate(() => document.querySelector('#loader.loader-failed .loader-reason')?.textContent || '');
    await open(p, '?replay=test-cut.replay');
    await waitFor(async () => (await reason()) !== '', 30);
    const cutReason = await reason();
    check(/^The replay test-cut\.replay cannot be played: byte \d+: .*cut short/.test(cutReason), `a cut-short replay is refused: "${cutReason}"`);
    if (nativeGame) {
      const dir = mkdtempSync(join(tmpdir(), 'shark-native-'));
      spawnSync(nativeGame, ['--headless', '--autoplay', '--seed', '1', '--duration', '3', '--data-dir', dir,
                             '--record', join(webDir, 'test-native.replay')], { stdio: 'ignore' });
      rmSync(dir, { recursive: true, force: true });
      const r = await open(p, '?replay=test-native.replay');
      await waitFor(async () => (await reason()) !== '', 30);
      const otherReason = await reason();
      const anyway = await p.evaluate(() => !!Array.from(document.querySelectorAll('#loader button')).find(b => b.textContent === 'Play it anyway'));
      let played = false;
      if (anyway) {
        const opened = p.waitForNavigation({ timeout: 20000 }).catch(() => null);
        await p.evaluate(() => Array.from(document.querySelectorAll('#loader button')).find(b => b.textContent === 'Play it anyway').click());
        await opened;
        r.lines.length = 0;
        p.on('console', m => r.lines.push(m.text()));
        played = await waitFor(() => r.lines.some(l => /Replay: played (\d+) of the \1 frames/.test(l)), 60);
      }
      check(/recorded by another build \(.* native .*; this is .* web .*\)/.test(otherReason) && played,
            `another build's replay is refused, then played when asked ("${otherReason}"; ${played ? 'played' : 'not played'})`);
      rmSync(join(webDir, 'test-native.replay'), { force: true });
    }
    rmSync(join(webDir, 'test-cut.replay'), { force: true });
    await c.close();
  }

  // Sound waits for the player: the page's audio stays suspended until the first tap or click.
  // Its own browser, last (contexts made in the main browser after it closed were refused now and
  // then), without the policy the others run under that lets audio start unasked.
  {
    const quietProfile = mkdtempSync(join(tmpdir(), 'shark-chromium-'));
    const strict = await puppeteer.launch({
      executablePath: chromium, headless: 'new',
      args: [...args.filter(a => !a.startsWith('--autoplay-policy') && !a.startsWith('--user-data-dir')),
             `--user-data-dir=${quietProfile}`] });
    try {
      const gestures = [['a tap', page => page.touchscreen.tap(195, 60)], ['a click', page => page.mouse.click(195, 60)]];
      for (const [what, gesture] of gestures) {
        const page = await strict.newPage();
        await page.setViewport(phone);
        const run = await open(page, '?seed=5&events=console');
        await waitFor(hasEvent(run, e => e.kind === 'bus' && e.msg === 'Init'), 30);
        const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
        const before = await audio();
        await gesture(page);
        await waitFor(async () => await audio() === 'running', 5);
        const after = await audio();
        check(before === 'suspended' && after === 'running', `the audio starts on ${what} (${before}, then ${after})`);
        await page.close();
      }
    } finally {
      await strict.close();
      rmSync(quietProfile, { recursive: true, force: true });
    }
  }

} finally {
  for (const child of servers) if (child.exitCode === null) child.kill();
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

let bytes = 0;
for (const f of ['index.html', 'sharkarena.js', 'sharkarena.wasm', 'sharkarena.data']) {
  bytes += gzipSync(readFileSync(join(webDir, f))).length;
}
figures.push(`the page's download, gzip-compressed, songs excluded: ${(bytes / 1e6).toFixed(2)} MB`);
for (const f of figures) console.log('figure: ' + f);
console.log(`browser: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
