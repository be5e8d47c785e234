// The browser build in a real browser: Debian's Chromium, headless, driven through the
// DevTools protocol (playwright-core) with a phone's viewport, density and touch. A first
// start shows the tutorial; its button and then the on-screen keys are tapped, level 1 is
// won, and the saves reach IndexedDB. Every wait is for a state, each with a generous bound.
//   node first-level.mjs WEB_DIR DESKTOP_GAME
// Exits 77 (skipped) when the web build, Chromium or playwright-core is not there.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const SKIP = 77;
const [webDir, desktopGame] = process.argv.slice(2);
const CHROMIUM = process.env.FIVEFOLD_CHROMIUM || '/usr/bin/chromium';
// The phone: 390x844 points at three pixels a point; the desktop lays out the same pixels.
const VIEW = { width: 390, height: 844 };
const DPR = 3;
const BOUND_MS = 60000;

function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(SKIP);
}

if (!webDir || !fs.existsSync(path.join(webDir, 'fivefold.wasm'))) {
  skip(`no browser build in ${webDir} (scripts/web builds it)`);
}
if (!fs.existsSync(CHROMIUM)) {
  skip(`no Chromium at ${CHROMIUM} (apt-get install chromium)`);
}
let chromium;
try {
  const require = createRequire(path.join(process.env.FIVEFOLD_NODE_MODULES || '.', 'x.js'));
  ({ chromium } = require('playwright-core'));
} catch {
  skip('playwright-core is not installed (scripts/web --test-tools installs it)');
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'fivefold-web-'));
let failed = false;

// Where each object lies on a phone's screen, from the desktop build at the same pixel size:
// the browser must lay them out the same.
function layout() {
  const script = path.join(scratch, 'layout.txt');
  const dump = path.join(scratch, 'layout.json');
  const shot = path.join(scratch, 'playing.png');
  fs.writeFileSync(script, `await 30 CloseTutorialScreenButton\ndump ${dump}\n`
    + `click CloseTutorialScreenButton\nsettle 30\nscreenshot ${shot}\n`);
  const run = spawnSync(desktopGame, ['--headless', '--size', `${VIEW.width * DPR}x${VIEW.height * DPR}`,
    '--data-dir', path.join(scratch, 'desktop'), '--script', script],
  { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8', timeout: BOUND_MS });
  if (run.status !== 0) {
    throw new Error(`the desktop layout run failed (${run.status}): ${run.stderr}`);
  }
  const objects = new Map();
  for (const object of JSON.parse(fs.readFileSync(dump, 'utf8')).objects) {
    objects.set(object.path.split('/').pop(), object.rect);
  }
  return { objects, playing: decodePng(fs.readFileSync(shot)) };
}

// The centre of an object, in the page's points.
function centre(objects, name) {
  const rect = objects.get(name);
  if (!rect) {
    throw new Error(`no ${name} in the layout`);
  }
  return { x: (rect[0] + rect[2] / 2) / DPR, y: (rect[1] + rect[3] / 2) / DPR };
}

// The pixels of a PNG (8-bit RGB or RGBA, not interlaced), as a colour reader.
function decodePng(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const channels = png[25] === 6 ? 4 : 3;
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('ascii', at + 4, at + 8) === 'IDAT') {
      chunks.push(png.subarray(at + 8, at + 8 + length));
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const at = y * stride + i;
      const a = i >= channels ? out[at - channels] : 0;
      const b = y > 0 ? out[at - stride] : 0;
      const c = i >= channels && y > 0 ? out[at - stride - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[at] = (raw[y * (stride + 1) + 1 + i] + predicted) & 0xff;
    }
  }
  return (x, y) => {
    const at = (Math.round(y) * width + Math.round(x)) * channels;
    return { r: out[at], g: out[at + 1], b: out[at + 2] };
  };
}

async function until(what, check) {
  const end = Date.now() + BOUND_MS;
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    if (Date.now() > end) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.json': 'application/json', '.data': 'application/octet-stream' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const lines = [];
const { objects, playing } = layout();
const server = await serve(path.resolve(webDir));
const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
try {
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: DPR, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push(`pageerror: ${error.message}`));
  // The game's debug lines name each key press and the win.
  await page.addInitScript(() => { window.fivefoldLogLevel = 'debug'; });
  const count = (text) => lines.filter((line) => line.endsWith(text)).length;
  // One pixel of the page, at a point given in the page's points.
  const colourAt = async (point) => decodePng(await page.screenshot({
    clip: { x: Math.floor(point.x), y: Math.floor(point.y), width: 1, height: 1 } }))(0, 0);
  const green = (c) => c.g > c.r + 40 && c.g > c.b + 20;
  const near = (c, d) => Math.abs(c.r - d.r) + Math.abs(c.g - d.g) + Math.abs(c.b - d.b) <= 12;

  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  // First start: the tutorial's green button.
  const gotIt = centre(objects, 'CloseTutorialScreenButton');
  await until('the tutorial', async () => green(await colourAt(gotIt)));
  await page.touchscreen.tap(gotIt.x, gotIt.y);
  // Closed when the keyboard looks as on the desktop once the tutorial has gone: a key's
  // corner, clear of its letter, no longer under the tutorial's shade.
  const keyRect = objects.get('KeyQ');
  const corner = { x: Math.floor(keyRect[0] / DPR) + 3, y: Math.floor(keyRect[1] / DPR) + 3 };
  const expected = playing(corner.x * DPR, corner.y * DPR);
  await until('the tutorial to close', async () => near(await colourAt(corner), expected));

  // Level 1's word, typed by taps on the game's own keys; each press answers with a haptic.
  const word = fs.readFileSync(new URL('../../data/LevelsDatabase/English.txt', import.meta.url), 'utf8')
    .split('\n')[0].trim();
  for (const letter of word) {
    const before = count('[Haptics] LightImpact');
    const key = centre(objects, `Key${letter}`);
    await page.touchscreen.tap(key.x, key.y);
    await until(`the press of ${letter}`, () => count('[Haptics] LightImpact') > before);
  }
  const submit = centre(objects, 'SubmitButton');
  await page.touchscreen.tap(submit.x, submit.y);
  await until('the win', () => count('[Haptics] Success') > 0);

  // The progress is in IndexedDB, where a reload will find it.
  await until('the saves in IndexedDB', () => page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/save');
    open.onerror = () => resolve(false);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        resolve(false);
        return;
      }
      const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => resolve(keys.result.some((key) => key.endsWith('/GameplayData.qdat.dev')));
      keys.onerror = () => resolve(false);
    };
  })));
  const errors = lines.filter((line) => line.startsWith('pageerror:') || line.includes('[error]'));
  if (errors.length > 0) {
    throw new Error(`errors on the page:\n${errors.join('\n')}`);
  }
  console.log('level 1 won in the browser, its progress saved in IndexedDB');
} catch (error) {
  failed = true;
  await browser.contexts()[0]?.pages()[0]?.screenshot({ path: path.join(scratch, 'failed.png') }).catch(() => {});
  console.error(`FAILED: ${error.message}`);
  fs.writeFileSync(path.join(scratch, 'page.log'), lines.join('\n'));
  console.error(`what the page logged is kept in ${path.join(scratch, 'page.log')}`);
} finally {
  await browser.close();
  server.close();
}
if (failed) {
  process.exit(1);
}
fs.rmSync(scratch, { recursive: true, force: true });
