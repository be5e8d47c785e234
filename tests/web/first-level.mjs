// The browser build in a real browser: Debian's Chromium, headless, driven through the
// DevTools protocol (playwright-core) with a phone's viewport, density and touch. A first
// start shows the tutorial; its button and then the on-screen keys are tapped, level 1 is
// won and the saves reach IndexedDB; a reload finds the progress, a row of level 2 survives
// the tab's hiding and a reload, and both again with the network off (the service worker's
// copy), where level 2 is then won from a physical keyboard. The page's interface is read
// with its own dump (the desktop script's "dump") and must lie where the desktop build lays
// it out at the same pixel size; a screen where nothing moves runs no frame. Every wait is
// for a state, each with a generous bound.
//   node first-level.mjs WEB_DIR DESKTOP_GAME
// Exits 77 (skipped) when the web build, Chromium or playwright-core is not there.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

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

// Where each object lies on a phone's screen in the desktop build at the same pixel size,
// once the tutorial is closed and nothing moves.
function desktopLayout() {
  const script = path.join(scratch, 'layout.txt');
  const dump = path.join(scratch, 'layout.json');
  fs.writeFileSync(script, 'await 30 CloseTutorialScreenButton\nclick CloseTutorialScreenButton\n'
    + `settle 30\ndump ${dump}\n`);
  const run = spawnSync(desktopGame, ['--headless', '--size', `${VIEW.width * DPR}x${VIEW.height * DPR}`,
    '--data-dir', path.join(scratch, 'desktop'), '--script', script],
  { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8', timeout: BOUND_MS });
  if (run.status !== 0) {
    throw new Error(`the desktop layout run failed (${run.status}): ${run.stderr}`);
  }
  return byName(JSON.parse(fs.readFileSync(dump, 'utf8')));
}

// The objects of a dump by their last name.
function byName(dump) {
  const objects = new Map();
  for (const object of dump.objects || []) {
    objects.set(object.path.split('/').pop(), object);
  }
  return objects;
}

// The centre of an object, in the page's points.
function centre(object) {
  return { x: (object.rect[0] + object.rect[2] / 2) / DPR, y: (object.rect[1] + object.rect[3] / 2) / DPR };
}

// Fully faded in (no "alpha" below 1 in the dump), and pressable when it is a button.
function ready(object) {
  return object !== undefined && (object.alpha === undefined || object.alpha >= 1) && object.interactable !== false;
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
let lastDump = null;
const desktop = desktopLayout();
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
  const dump = async () => {
    lastDump = await page.evaluate(() => {
      const game = window.Module;
      return game && game.calledRun ? JSON.parse(game.UTF8ToString(game._fivefold_dump())) : { objects: [] };
    });
    return lastDump;
  };
  const shows = async (screens) => {
    const now = await dump();
    return JSON.stringify(now.screens) === JSON.stringify(screens) ? byName(now) : null;
  };
  // FIVEFOLD_WEB_SCREENSHOTS=DIR keeps pictures of the page (the README's come from here).
  const keep = async (name) => {
    if (process.env.FIVEFOLD_WEB_SCREENSHOTS) {
      await page.screenshot({ path: path.join(process.env.FIVEFOLD_WEB_SCREENSHOTS, name) });
    }
  };
  const tap = async (object) => {
    const point = centre(object);
    await page.touchscreen.tap(point.x, point.y);
  };

  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  // First start: the tutorial over the game screen.
  let shown = await until('the tutorial', async () => {
    const objects = await shows(['GameScreen', 'TutorialScreen']);
    return objects && ready(objects.get('CloseTutorialScreenButton')) ? objects : null;
  });
  // Nothing moves once it has faded in: the browser's animation frames keep coming, and the
  // game runs no frame in them.
  await until('a page that runs no frame while nothing moves', () => page.evaluate(() => new Promise((resolve) => {
    const drawn = window.Module._fivefold_frames_run();
    let frames = 0;
    const next = () => {
      if (window.Module._fivefold_frames_run() !== drawn) {
        resolve(false);
      } else if (++frames === 30) {
        resolve(true);
      } else {
        requestAnimationFrame(next);
      }
    };
    requestAnimationFrame(next);
  })));
  await keep('browser-tutorial.png');
  await tap(shown.get('CloseTutorialScreenButton'));
  // Gone from the screen, not only from the list of open screens: its fade-out still
  // takes the taps.
  shown = await until('the game screen without the tutorial', async () => {
    const objects = await shows(['GameScreen']);
    return objects && ![...objects.values()].some((o) => o.path.includes('/TutorialScreen/'))
      && ready(objects.get('KeyQ')) && ready(objects.get('KeyM')) ? objects : null;
  });
  // That tap opened the sound: the effects decode on their first plays from here on (the
  // close button's own tap sound first), and one that cannot logs an error, which fails the run.
  await until('the audio running after the first tap', () => page.evaluate(() =>
    window.Module.SDL2?.audioContext?.state === 'running'));
  // The same layout as the desktop's, to the pixel.
  for (const name of ['KeyQ', 'KeyM', 'KeyBackspace', 'SubmitButton', 'LevelLabel']) {
    const [web, ours] = [shown.get(name), desktop.get(name)];
    if (!web || !ours || web.rect.some((value, i) => Math.abs(value - ours.rect[i]) > 1)) {
      throw new Error(`${name} lies at ${JSON.stringify(web?.rect)} in the browser, `
        + `${JSON.stringify(ours?.rect)} on the desktop`);
    }
  }

  // Level 1's word, typed by taps on the game's own keys; each press answers with a haptic.
  const word = fs.readFileSync(new URL('../../data/LevelsDatabase/English.txt', import.meta.url), 'utf8')
    .split('\n')[0].trim();
  for (const letter of word) {
    const before = count('[Haptics] LightImpact');
    await tap(shown.get(`Key${letter}`));
    await until(`the press of ${letter}`, () => count('[Haptics] LightImpact') > before);
  }
  await tap(shown.get('SubmitButton'));
  await until('the win', async () => count('[Haptics] Success') > 0 && (await dump()).screens.includes('ResultScreen'));
  await keep('browser-result.png');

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
  const levelTwo = async () => {
    const objects = await shows(['DashboardScreen']);
    return objects !== null && objects.get('LevelLabel')?.text === 'LEVEL 2';
  };
  await page.reload();
  await until('the dashboard at level 2 after a reload', levelTwo);

  // An unfinished board: one judged row of level 2, then the tab is hidden (the application's
  // pause: the game saves, the store flushes) and the page reloaded.
  const playLevel = async () => {
    const dashboard = await until('the dashboard', async () => {
      const objects = await shows(['DashboardScreen']);
      return objects && ready(objects.get('LevelButton')) ? objects : null;
    });
    await tap(dashboard.get('LevelButton'));
    return until('the game screen', async () => {
      const objects = await shows(['GameScreen']);
      return objects && ready(objects.get('KeyQ')) && ready(objects.get('KeyM')) ? objects : null;
    });
  };
  const firstRow = async () => (await dump()).objects
    .filter((o) => /\/Board\/Row0\/Box\d\/(Green|Yellow|Gray)Group\//.test(o.path) && o.text?.length === 1)
    .sort((a, b) => a.path.localeCompare(b.path)).map((o) => o.text).join('');
  shown = await playLevel();
  for (const letter of 'CRANE') {
    const before = count('[Haptics] LightImpact');
    await tap(shown.get(`Key${letter}`));
    await until(`the press of ${letter}`, () => count('[Haptics] LightImpact') > before);
  }
  await tap(shown.get('SubmitButton'));
  await until('the judged row', async () => (await firstRow()) === 'CRANE');
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await until('the saves flushed to IndexedDB', () => page.evaluate(() => {
    const store = window.Module.fivefoldStore;
    return store !== undefined && !store.running && !store.again;
  }));
  await page.reload();
  await playLevel();
  await until('the judged row after a reload', async () => (await firstRow()) === 'CRANE');

  // Offline: the service worker's copy of the page and the game.
  await until('the service worker', () => page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active)));
  await context.setOffline(true);
  await page.reload();
  await until('the dashboard at level 2 after a reload offline', levelTwo);
  await playLevel();
  await until('the judged row after a reload offline', async () => (await firstRow()) === 'CRANE');
  // A physical keyboard plays as on the desktop: letters, then Enter for the submit button.
  const secondWord = fs.readFileSync(new URL('../../data/LevelsDatabase/English.txt', import.meta.url), 'utf8')
    .split('\n')[1].trim();
  const wins = count('[Haptics] Success');
  for (const letter of secondWord) {
    const before = count('[Haptics] LightImpact');
    await page.keyboard.press(`Key${letter}`);
    await until(`the key ${letter}`, () => count('[Haptics] LightImpact') > before);
  }
  await page.keyboard.press('Enter');
  await until('level 2 won from the keyboard', () => count('[Haptics] Success') > wins);
  await context.setOffline(false);

  const errors = lines.filter((line) => line.startsWith('pageerror:') || line.includes('[error]'));
  if (errors.length > 0) {
    throw new Error(`errors on the page:\n${errors.join('\n')}`);
  }
  console.log('levels 1 and 2 won in the browser, by taps and by keys; the progress and an unfinished '
    + 'board survived reloads, online and offline');
} catch (error) {
  failed = true;
  await browser.contexts()[0]?.pages()[0]?.screenshot({ path: path.join(scratch, 'failed.png') }).catch(() => {});
  console.error(`FAILED: ${error.message}`);
  fs.writeFileSync(path.join(scratch, 'page.log'), lines.join('\n'));
  fs.writeFileSync(path.join(scratch, 'last-dump.json'), JSON.stringify(lastDump, null, 1));
  console.error(`what the page logged is kept in ${path.join(scratch, 'page.log')}`);
} finally {
  await browser.close();
  server.close();
}
if (failed) {
  process.exit(1);
}
fs.rmSync(scratch, { recursive: true, force: true });
