// Browser tests of the WebAssembly build: serves build-web/ on the loopback, drives Debian's
// Chromium headless over the DevTools protocol, and checks the page as a player would see it.
// Prints the measured figures at the end. Exit code 0 when every check passed.
//   node tests/web/browser-test.mjs <build-web> <chromium> [<native sharkarena>]
import { createServer } from 'node:http';
import { readFileSync, statSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, extname, normalize } from 'node:path';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [webDir, chromium, nativeGame] = process.argv.slice(2);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.mp3': 'audio/mpeg' };
let failSongs = false;  // the song server answers 503 while set
const songRequests = [];

const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  if (path.startsWith('/songs/')) {
    songRequests.push(path);
    if (failSongs) { res.writeHead(503, 'Service Unavailable'); res.end('down'); return; }
  }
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

let failures = 0;
const figures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// Opens the page with a query; collects the console lines and the JSON events among them.
async function open(page, query) {
  const lines = [];
  page.removeAllListeners('console');
  page.on('console', m => lines.push(m.text()));
  page.on('pageerror', e => lines.push('pageerror: ' + e.message));
  const started = Date.now();
  await page.goto(base + query, { waitUntil: 'load' });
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

// How far a canvas screenshot is from blank: the share of pixels that differ from the most common one.
async function nonBlankShare(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const probe = document.createElement('canvas');
    probe.width = 160; probe.height = 90;
    const g = probe.getContext('2d');
    g.drawImage(c, 0, 0, 160, 90);
    const d = g.getImageData(0, 0, 160, 90).data;
    const counts = new Map();
    for (let i = 0; i < d.length; i += 4) {
      const k = (d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4);
      counts.set(k, (counts.get(k) || 0) + 1);
    }
    return 1 - Math.max(...counts.values()) / (160 * 90);
  });
}

const readPrefs = page => page.evaluate(() => {
  try { return JSON.parse(new TextDecoder().decode(FS.readFile('/data/prefs.json'))); } catch (e) { return null; }
});

try {
  // The page loads and shows the main screen; a reload keeps the session counter and the songs.
  {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const run = await open(page, '?seed=1');
    const shown = await waitFor(() => run.lines.some(l => l.includes('"to":"MainMenu"') || l.includes('Main')), 30);
    await new Promise(r => setTimeout(r, 1500));
    figures.push(`page load to main screen: ${((Date.now() - run.started) / 1000).toFixed(2)} s (incl. 1.5 s settle)`);
    const share = await nonBlankShare(page);
    await page.screenshot({ path: join(webDir, 'main-screen.png') });
    check(shown && share > 0.2, `the main screen shows (${(share * 100).toFixed(0)} % of the canvas away from its main colour)`);
    const fps = await page.evaluate(() => new Promise(r => {
      let n = 0; const t0 = performance.now();
      const tick = () => { if (++n === 60) r(60000 / (performance.now() - t0)); else requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    }));
    figures.push(`frames per second in headless Chromium: ${fps.toFixed(1)}`);
    await waitFor(async () => (await readPrefs(page)) !== null, 10);
    const first = await readPrefs(page);
    const songsBefore = songRequests.length;
    const again = await open(page, '?seed=1');
    await waitFor(() => again.lines.some(l => l.includes('Main')), 30);
    await new Promise(r => setTimeout(r, 2000));
    const second = await readPrefs(page);
    const key = first && Object.keys(first).find(k => /session/i.test(k));
    check(first && second && key && Number(second[key]) === Number(first[key]) + 1,
          `a reload keeps the session counter (${key}: ${first && first[key]} then ${second && second[key]})`);
    check(songsBefore > 0 && songRequests.length === songsBefore,
          `the songs are downloaded once (${songsBefore} requests, ${songRequests.length - songsBefore} after the reload)`);
    await page.close();
  }

  // A seeded autoplay match reaches its result event.
  {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
    const run = await open(page, '?seed=3&autoplay&duration=20&events=console');
    const done = await waitFor(() => run.events().some(e => e.kind === 'result'), 120);
    const result = run.events().find(e => e.kind === 'result');
    check(done, `a seeded autoplay match reaches its result (${result ? result.outcome + ', place ' + result.place : 'none'})`);
    await page.screenshot({ path: join(webDir, 'phone.png') });
    if (nativeGame && existsSync(nativeGame)) {
      const dir = mkdtempSync(join(tmpdir(), 'shark-native-'));
      execFileSync(nativeGame, ['--headless', '--autoplay', '--seed', '3', '--duration', '20', '--data-dir', dir,
                                '--events', join(dir, 'events.jsonl')], { stdio: 'ignore' });
      const native = readFileSync(join(dir, 'events.jsonl'), 'utf8').trim().split('\n').map(l => JSON.parse(l));
      rmSync(dir, { recursive: true, force: true });
      const kinds = list => list.map(e => e.kind + ':' + JSON.stringify(e.msg ?? e.to ?? e.name ?? ''));
      const a = kinds(native), b = kinds(run.events());
      let same = 0;
      while (same < a.length && same < b.length && a[same] === b[same]) same++;
      figures.push(`same seed, native and browser: the first ${same} events agree (of ${a.length} and ${b.length})` +
                   (same < a.length ? `; first difference: ${a[same]} / ${b[same]}` : ''));
    }
    await page.close();
  }
} finally {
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
process.exit(failures === 0 ? 0 : 1);
