// The browser build's start in headless Chromium with a phone's viewport, served gzipped from
// 127.0.0.1 as a static host serves it (validators: ETag and Last-Modified, 304 answers):
// bytes the server sends on a first visit (empty cache; the service worker's own copies
// included) and on a later one, and the time from navigation to the first animation frame in
// which the page shows its first screens (the game screen under the tutorial), with where
// that time goes (the files' arrival, the wasm compiled and instantiated, every run
// dependency met: data unpacked and the saves read from IndexedDB; main; the first frame).
// Budgets: at most 3 MB on the first visit, first frame within 1.0 s, a later one in 0.3 s.
//   scripts/web --test-tools && node bench/web-start.mjs [RUNS]
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

import { playwrightChromium } from '../tests/web/support.mjs';

// FIVEFOLD_WEB_DIR: another build to measure (build/web by default).
const root = path.resolve(process.env.FIVEFOLD_WEB_DIR || new URL('../build/web', import.meta.url).pathname);
const runs = Number(process.argv[2] || 5);
const cache = process.env.FIVEFOLD_DEPS_CACHE || path.join(process.env.HOME, '.cache', 'fivefold-deps');
const chromium = playwrightChromium(path.join(cache, 'web', 'node'));
if (!chromium) {
  throw new Error('playwright-core is not installed (scripts/web --test-tools installs it)');
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png' };
const files = new Map();
let sent = new Map(); // file -> bytes sent, headers included
const count = (name, bytes) => sent.set(name, (sent.get(name) || 0) + bytes);
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404).end();
    return;
  }
  if (!files.has(file)) {
    const body = fs.readFileSync(file);
    files.set(file, { gzipped: zlib.gzipSync(body, { level: 9 }),
      etag: `"${crypto.createHash('sha256').update(body).digest('hex').slice(0, 16)}"`,
      modified: fs.statSync(file).mtime.toUTCString() });
  }
  const { gzipped, etag, modified } = files.get(file);
  const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Content-Encoding': 'gzip', ETag: etag, 'Last-Modified': modified };
  const key = path.relative(root, file);
  if (request.headers['if-none-match'] === etag) {
    response.writeHead(304, headers).end();
    count(key, 200);
    return;
  }
  response.writeHead(200, headers);
  response.end(gzipped);
  count(key, gzipped.length + 300);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const address = `http://127.0.0.1:${server.address().port}/`;

// Marks of the page's start, in milliseconds from navigation.
function instrument() {
  const marks = {};
  window.fivefoldStart = marks;
  const mark = (name) => { marks[name] = marks[name] ?? performance.now(); };
  for (const method of ['instantiateStreaming', 'instantiate']) {
    const original = WebAssembly[method];
    WebAssembly[method] = function (...args) {
      mark('wasm compile begun');
      return original.apply(this, args).then((result) => { mark('wasm instantiated'); return result; });
    };
  }
  let module;
  Object.defineProperty(window, 'Module', { configurable: true, get: () => module, set: (value) => {
    module = value;
    if (value && !value.fivefoldBench) {
      value.fivefoldBench = true;
      value.monitorRunDependencies = (left) => { if (left === 0) { marks['run dependencies met'] = performance.now(); } };
      const initialized = value.onRuntimeInitialized;
      value.onRuntimeInitialized = function () { mark('main'); return initialized && initialized.apply(this); };
    }
  } });
}

// Milliseconds from navigation to the first animation frame whose interface shows p_screens,
// and the marks before it.
const firstFrame = (page, screens) => page.evaluate((wanted) => new Promise((resolve) => {
  const check = () => {
    const game = window.Module;
    if (game && game.calledRun) {
      const dump = JSON.parse(game.UTF8ToString(game._fivefold_dump()));
      if (JSON.stringify(dump.screens) === JSON.stringify(wanted) && dump.objects.length > 0) {
        const marks = { ...window.fivefoldStart, 'first frame': performance.now() };
        for (const entry of performance.getEntriesByType('resource')) {
          const name = entry.name.split('/').pop();
          if (/^fivefold\.(js|wasm|data)$/.test(name)) {
            marks[`${name} arrived`] = entry.responseEnd;
          }
        }
        resolve(marks);
        return;
      }
    }
    requestAnimationFrame(check);
  };
  check();
}), screens);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const visits = { first: [], later: [] };
const bytes = { first: [], later: [] };
const byFile = [];
for (let run = 0; run < runs; ++run) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.addInitScript(instrument);
  sent = new Map();
  await page.goto(address);
  visits.first.push(await firstFrame(page, ['GameScreen', 'TutorialScreen']));
  // The visit ends once the service worker holds its copies.
  await page.evaluate(() => navigator.serviceWorker.ready);
  bytes.first.push([...sent.values()].reduce((a, b) => a + b, 0));
  byFile.push(sent);
  // A later visit: the files come from the service worker's cache (the tutorial was not
  // closed, so the same screens show).
  sent = new Map();
  await page.reload();
  visits.later.push(await firstFrame(page, ['GameScreen', 'TutorialScreen']));
  bytes.later.push([...sent.values()].reduce((a, b) => a + b, 0));
  await context.close();
}
await browser.close();
server.close();

const timeline = (marks) => Object.keys(marks[0]).sort((a, b) => marks[0][a] - marks[0][b])
  .map((name) => `${name} ${median(marks.map((m) => m[name] ?? NaN)).toFixed(0)}`).join(', ');
const files0 = [...new Set(byFile.flatMap((m) => [...m.keys()]))].sort();
console.log(`first visit: ${(median(bytes.first) / 1e6).toFixed(2)} MB sent (budget 3 MB): `
  + files0.map((f) => `${f} ${(median(byFile.map((m) => m.get(f) || 0)) / 1e3).toFixed(0)} kB`).join(', '));
console.log(`later visit: ${(median(bytes.later) / 1e3).toFixed(1)} kB sent`);
console.log(`first frame, first visit: ${median(visits.first.map((m) => m['first frame'])).toFixed(0)} ms `
  + `(budget 1000 ms), ${runs} runs: ${timeline(visits.first)}`);
console.log(`first frame, later visit: ${median(visits.later.map((m) => m['first frame'])).toFixed(0)} ms `
  + `(budget 300 ms): ${timeline(visits.later)}`);
