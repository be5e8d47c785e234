// The browser build's start in headless Chromium with a phone's viewport, served gzipped from
// 127.0.0.1: bytes transferred on a first visit (empty cache) and a later one, and the time
// from navigation to the first animation frame in which the page shows its first screens
// (the game screen under the tutorial).
// Budgets: at most 3 MB on the first visit, first frame within 1.0 s, a later one in 0.3 s.
//   scripts/web --test-tools && node bench/web-start.mjs [RUNS]
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import zlib from 'node:zlib';

const root = path.resolve(new URL('../build/web', import.meta.url).pathname);
const runs = Number(process.argv[2] || 5);
const cache = process.env.FIVEFOLD_DEPS_CACHE || path.join(process.env.HOME, '.cache', 'fivefold-deps');
const require = createRequire(path.join(cache, 'web', 'node', 'node_modules', 'x.js'));
const { chromium } = require('playwright-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png' };
const gzipped = new Map();
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404).end();
    return;
  }
  if (!gzipped.has(file)) {
    gzipped.set(file, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Content-Encoding': 'gzip' });
  response.end(gzipped.get(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const address = `http://127.0.0.1:${server.address().port}/`;

// Milliseconds from navigation to the first animation frame whose interface shows p_screens.
const firstFrame = (page, screens) => page.evaluate((wanted) => new Promise((resolve) => {
  const check = () => {
    const game = window.Module;
    if (game && game.calledRun) {
      const dump = JSON.parse(game.UTF8ToString(game._fivefold_dump()));
      if (JSON.stringify(dump.screens) === JSON.stringify(wanted) && dump.objects.length > 0) {
        resolve(performance.now());
        return;
      }
    }
    requestAnimationFrame(check);
  };
  check();
}), screens);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const first = [];
const later = [];
const bytes = [];
for (let run = 0; run < runs; ++run) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  let transferred = 0;
  cdp.on('Network.loadingFinished', (event) => { transferred += event.encodedDataLength; });
  await page.goto(address);
  first.push(await firstFrame(page, ['GameScreen', 'TutorialScreen']));
  bytes.push(transferred);
  // A later visit: the files come from the service worker's cache (the tutorial was not
  // closed, so the same screens show).
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  later.push(await firstFrame(page, ['GameScreen', 'TutorialScreen']));
  await context.close();
}
await browser.close();
server.close();
console.log(`first visit: ${(median(bytes) / 1e6).toFixed(2)} MB transferred (budget 3 MB)`);
console.log(`first frame, first visit: ${median(first).toFixed(0)} ms (budget 1000 ms), ${runs} runs`);
console.log(`first frame, later visit: ${median(later).toFixed(0)} ms (budget 300 ms)`);
