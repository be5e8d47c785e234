// The browser build in a real browser: Debian's Chromium, headless, driven through the
// DevTools protocol (playwright-core) with a phone's viewport, density and touch. A first
// start shows the tutorial; its button and then the on-screen keys are tapped, level 1 is
// won and the saves reach IndexedDB; a reload finds the progress, a row of level 2 survives
// the tab's hiding and a reload, and both again with the network off (the service worker's
// copy), where level 2 is then won from a physical keyboard. The tutorial and the game screen
// are drawn once more by SDL's WebGL renderer, each difference from the desktop's explained.
// The page's interface is read with its own dump (the desktop script's "dump") and must lie
// where the desktop build lays it out at the same pixel size; a screen where nothing moves
// runs no frame. Every wait is for a state, each with a generous bound.
//   node first-level.mjs WEB_DIR DESKTOP_GAME
// Exits 77 (skipped) when the web build, Chromium or playwright-core is not there.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { atRest, byName, CHROMIUM, DPR, needBuildAndChromium, pageDump, playwrightChromium, ready, skip, until,
  VIEW } from './support.mjs';

const [webDir, desktopGame] = process.argv.slice(2);
const BOUND_MS = 60000;
// A guess of level 1 other than its word.
const WRONG_GUESS = 'CRANE';

needBuildAndChromium(webDir);
const chromium = playwrightChromium(process.env.FIVEFOLD_NODE_MODULES);
if (!chromium) {
  skip('playwright-core is not installed (scripts/web --test-tools installs it)');
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'fivefold-web-'));
let failed = false;

// The desktop build at the same pixel size, headless, through the states the browser will
// show: the tutorial, level 1 with a judged row and a typed one, the result of the win, and
// the dashboard of a later start. It gives where each object lies once the tutorial is
// closed, and its pictures.
function desktopRun(word) {
  const data = path.join(scratch, 'desktop');
  const run = (name, lines) => {
    const script = path.join(scratch, `${name}.txt`);
    fs.writeFileSync(script, `${lines.join('\n')}\n`);
    const result = spawnSync(desktopGame, ['--headless', '--size', `${VIEW.width * DPR}x${VIEW.height * DPR}`,
      '--data-dir', data, '--script', script],
    { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8', timeout: BOUND_MS });
    if (result.status !== 0) {
      throw new Error(`the desktop ${name} run failed (${result.status}): ${result.stderr}`);
    }
  };
  const picture = (name) => path.join(scratch, `desktop-${name}.png`);
  const dump = path.join(scratch, 'layout.json');
  run('first-start', ['await 30 CloseTutorialScreenButton', 'settle 30', `screenshot ${picture('tutorial')}`,
    'click CloseTutorialScreenButton', 'settle 30', `dump ${dump}`,
    `type ${WRONG_GUESS}`, 'key Return', 'wait 3', 'settle 30', `type ${word.slice(0, 2)}`, 'settle 30',
    `screenshot ${picture('game')}`, `type ${word.slice(2)}`, 'key Return',
    'await 30 LevelButton', 'settle 30', 'wait 1.5', 'settle 30', `screenshot ${picture('result')}`, 'quit']);
  run('second-start', ['await 30 LevelButton', 'settle 30', `screenshot ${picture('dashboard')}`, 'quit']);
  return { layout: byName(JSON.parse(fs.readFileSync(dump, 'utf8'))), picture };
}

// The pixels of an 8-bit RGB or RGBA PNG without interlacing (the desktop's and Chromium's),
// as RGB.
function readPng(file) {
  const data = fs.readFileSync(file);
  const parts = [];
  let width = 0;
  let height = 0;
  let channels = 0;
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) {
        throw new Error(`${file} is not an 8-bit RGB or RGBA picture without interlacing`);
      }
    } else if (type === 'IDAT') {
      parts.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 3);
  let above = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? row[i - channels] : 0;
      const up = above[i];
      const corner = i >= channels ? above[i - channels] : 0;
      const guess = left + up - corner;
      const [dl, du, dc] = [Math.abs(guess - left), Math.abs(guess - up), Math.abs(guess - corner)];
      const paeth = dl <= du && dl <= dc ? left : du <= dc ? up : corner;
      row[i] += [0, left, up, (left + up) >> 1, paeth][filter];
    }
    for (let x = 0; x < width; ++x) {
      row.copy(pixels, (y * width + x) * 3, x * channels, x * channels + 3);
    }
    above = row;
  }
  return { width, height, pixels };
}

// Equal outside the rectangles given ([x, y, width, height] in pixels) but for a few
// isolated glyph edge pixels one level apart (the text stack built for wasm rasterises a
// few edge pixels of a glyph one coverage level apart, see docs/HACKING.md); or a message
// saying how many pixels differ and where.
const EDGE_PIXELS_ALLOWED = 64;
function samePicture(browserFile, desktopFile, moving = []) {
  const [web, ours] = [readPng(browserFile), readPng(desktopFile)];
  if (web.width !== ours.width || web.height !== ours.height) {
    return `${web.width}x${web.height} in the browser, ${ours.width}x${ours.height} on the desktop`;
  }
  let [count, offByOne, largest] = [0, 0, 0];
  const box = [web.width, web.height, -1, -1];
  for (let i = 0; i < web.pixels.length; i += 3) {
    const [x, y] = [(i / 3) % web.width, Math.floor(i / 3 / web.width)];
    const delta = Math.max(...[0, 1, 2].map((k) => Math.abs(web.pixels[i + k] - ours.pixels[i + k])));
    if (delta === 0
      || moving.some(([left, top, width, height]) => x >= left && x < left + width && y >= top && y < top + height)) {
      continue;
    }
    ++count;
    largest = Math.max(largest, delta);
    offByOne += delta === 1 ? 1 : 0;
    [box[0], box[1], box[2], box[3]] = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
  }
  return count === offByOne && offByOne <= EDGE_PIXELS_ALLOWED ? null
    : `${count} pixels differ, by up to ${largest}, within (${box[0]}, ${box[1]})-(${box[2]}, ${box[3]})`;
}

// SDL's WebGL renderer against the desktop's software one: each differing pixel classed as
// rounding (every channel within 2 levels: GL blends translucent colours in floating point
// and rounds them), an edge (the value lies within what the desktop has in the pixel's 3x3
// neighbourhood, 2 levels either way: a glyph, shape or scaled image edge rasterised or
// sampled a fraction of a pixel apart), or anything else, which fails.
// A few hundred in each picture; a layout a pixel off would move tens of thousands.
const GL_EDGE_PIXELS_ALLOWED = 2000;
function glDifferences(browserFile, desktopFile) {
  const [web, ours] = [readPng(browserFile), readPng(desktopFile)];
  if (web.width !== ours.width || web.height !== ours.height) {
    return { problem: `${web.width}x${web.height} in the browser, ${ours.width}x${ours.height} on the desktop` };
  }
  const { width, height } = web;
  const counts = { rounding: 0, edge: 0, other: 0 };
  const box = [width, height, -1, -1];
  let largest = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 3;
      const delta = Math.max(...[0, 1, 2].map((k) => Math.abs(web.pixels[i + k] - ours.pixels[i + k])));
      if (delta === 0) {
        continue;
      }
      if (delta <= 2) {
        ++counts.rounding;
        counts.twoLevels = (counts.twoLevels || 0) + (delta === 2 ? 1 : 0);
        continue;
      }
      const near = [0, 1, 2].every((k) => {
        let [low, high] = [255, 0];
        for (let v = Math.max(0, y - 1); v <= Math.min(height - 1, y + 1); ++v) {
          for (let u = Math.max(0, x - 1); u <= Math.min(width - 1, x + 1); ++u) {
            const value = ours.pixels[(v * width + u) * 3 + k];
            [low, high] = [Math.min(low, value), Math.max(high, value)];
          }
        }
        return web.pixels[i + k] >= low - 2 && web.pixels[i + k] <= high + 2;
      });
      if (near) {
        ++counts.edge;
        continue;
      }
      ++counts.other;
      largest = Math.max(largest, delta);
      [box[0], box[1], box[2], box[3]] = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
    }
  }
  const problem = counts.other > 0
    ? `${counts.other} pixels differ otherwise, by up to ${largest}, within (${box[0]}, ${box[1]})-(${box[2]}, ${box[3]})`
    : counts.edge > GL_EDGE_PIXELS_ALLOWED ? `${counts.edge} edge pixels differ (a shifted layout?)` : null;
  return { counts, problem };
}

// The centre of an object, in the page's points.
function centre(object) {
  return { x: (object.rect[0] + object.rect[2] / 2) / DPR, y: (object.rect[1] + object.rect[3] / 2) / DPR };
}

// The page as players get it (SDL's WebGL renderer) under /gl/; elsewhere the same page
// drawing the desktop's exact pixels (ENV.FIVEFOLD_EXACT_PIXELS, set before the game reads it).
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.json': 'application/json', '.data': 'application/octet-stream' };
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const gl = name.startsWith('/gl/');
    name = gl ? name.slice(3) : name;
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    if (!gl && name === '/shell.js') {
      // The runtime runs Module.preRun from its end: the first entry runs last.
      response.end(Buffer.concat([fs.readFileSync(file), Buffer.from(
        "\nModule.preRun.unshift(function () { ENV.FIVEFOLD_EXACT_PIXELS = '1'; });\n")]));
      return;
    }
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const lines = [];
let lastDump = null;
const levelWords = fs.readFileSync(new URL('../../data/LevelsDatabase/English.txt', import.meta.url), 'utf8')
  .split('\n').map((line) => line.trim());
const desktop = desktopRun(levelWords[0]);
const differences = [];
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
    lastDump = await pageDump(page);
    return lastDump;
  };
  const shows = async (screens) => {
    const now = await dump();
    return JSON.stringify(now.screens) === JSON.stringify(screens) ? byName(now) : null;
  };
  const still = (what) => atRest(page, what);
  // What the page shows, at the device's pixels, against the desktop's picture of the same
  // state. FIVEFOLD_WEB_SCREENSHOTS=DIR keeps the browser's (the README's comes from there).
  const compare = async (name, moving = []) => {
    const file = path.join(scratch, `browser-${name}.png`);
    await page.screenshot({ path: file });
    if (process.env.FIVEFOLD_WEB_SCREENSHOTS) {
      fs.copyFileSync(file, path.join(process.env.FIVEFOLD_WEB_SCREENSHOTS, `browser-${name}.png`));
    }
    const problem = samePicture(file, desktop.picture(name), moving);
    if (problem) {
      differences.push(`${name}: ${problem}`);
    }
  };
  const type = async (letters) => {
    for (const letter of letters) {
      const before = count('[Haptics] LightImpact');
      await tap(shown.get(`Key${letter}`));
      await until(`the press of ${letter}`, () => count('[Haptics] LightImpact') > before);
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
  // Nothing moves once it has faded in: the page runs no frame.
  await still('a page that runs no frame while nothing moves');
  await compare('tutorial');
  // Sound: on a phone SDL's audio context waits, suspended, for the first gesture. Headless
  // Chromium runs every context at once (whatever --autoplay-policy says), so the test
  // suspends it as a phone's browser would have it. The output is read from SDL's own node,
  // after SDL has filled each buffer.
  const listen = () => page.evaluate(() => {
    const node = window.Module.SDL2.audio.scriptProcessorNode;
    const fill = node.onaudioprocess;
    const heard = { buffers: 0, loud: 0, quiet: 0, peak: 0 };
    window.fivefoldHeard = heard;
    node.onaudioprocess = (event) => {
      fill(event);
      let peak = 0;
      for (let c = 0; c < event.outputBuffer.numberOfChannels; ++c) {
        for (const sample of event.outputBuffer.getChannelData(c)) {
          peak = Math.max(peak, Math.abs(sample));
        }
      }
      heard.buffers += 1;
      heard.loud = peak > 0 ? heard.loud + 1 : 0;
      heard.quiet = peak > 0 ? 0 : heard.quiet + 1;
      heard.peak = Math.max(heard.peak, peak);
    };
  });
  const audio = () => page.evaluate(() => ({ state: window.Module.SDL2.audioContext.state, ...window.fivefoldHeard }));
  await page.evaluate(() => window.Module.SDL2.audioContext.suspend());
  await listen();
  const untouched = await audio();
  if (untouched.state !== 'suspended' || untouched.peak > 0) {
    throw new Error(`sound before any gesture: ${JSON.stringify(untouched)}`);
  }
  await tap(shown.get('CloseTutorialScreenButton'));
  // The music, heard once the tap has started the context.
  await until('the music after the first tap', async () => {
    const now = await audio();
    return now.state === 'running' && now.loud >= 5;
  });
  // Gone from the screen, not only from the list of open screens: its fade-out still
  // takes the taps.
  shown = await until('the game screen without the tutorial', async () => {
    const objects = await shows(['GameScreen']);
    return objects && ![...objects.values()].some((o) => o.path.includes('/TutorialScreen/'))
      && ready(objects.get('KeyQ')) && ready(objects.get('KeyM')) ? objects : null;
  });
  // The same layout as the desktop's, to the pixel.
  for (const name of ['KeyQ', 'KeyM', 'KeyBackspace', 'SubmitButton', 'LevelLabel']) {
    const [web, ours] = [shown.get(name), desktop.layout.get(name)];
    if (!web || !ours || web.rect.some((value, i) => Math.abs(value - ours.rect[i]) > 1)) {
      throw new Error(`${name} lies at ${JSON.stringify(web?.rect)} in the browser, `
        + `${JSON.stringify(ours?.rect)} on the desktop`);
    }
  }

  // A wrong guess, then level 1's word, typed by taps on the game's own keys; each press
  // answers with a haptic.
  const firstRow = async () => (await dump()).objects
    .filter((o) => /\/Board\/Row0\/Box\d\/(Green|Yellow|Gray)Group\//.test(o.path) && o.text?.length === 1)
    .sort((a, b) => a.path.localeCompare(b.path)).map((o) => o.text).join('');
  const word = levelWords[0];
  await type(WRONG_GUESS);
  await tap(shown.get('SubmitButton'));
  await until('the judged row', async () => (await firstRow()) === WRONG_GUESS);
  await still('the judged row at rest');
  await type(word.slice(0, 2));
  await still('the typed letters at rest');
  await compare('game');
  await type(word.slice(2));
  await tap(shown.get('SubmitButton'));
  await until('the win', async () => count('[Haptics] Success') > 0 && (await dump()).screens.includes('ResultScreen'));
  await until('the result screen', async () => {
    const objects = await shows(['ResultScreen']);
    return objects && ready(objects.get('LevelButton'));
  });
  // Its ad offer (the button, its label and shadow) bounces for ever, by up to 5 % about its
  // centre, with the clock: that rectangle (and 2 pixels of edge) is the only one whose
  // pixels may differ.
  // Settled through a whole second: the screen's steps wait up to half a second between
  // them, settled too.
  await until('the result screen settled', () => page.evaluate(() => new Promise((resolve) => {
    let frames = 0;
    const next = () => {
      if (window.Module._fivefold_settled() !== 1) {
        resolve(false);
      } else if (++frames === 60) {
        resolve(true);
      } else {
        requestAnimationFrame(next);
      }
    };
    requestAnimationFrame(next);
  })));
  const offer = (await dump()).objects.filter((o) => o.path.includes('/ClaimAdGroup/')).map((o) => o.rect);
  const [x, y] = [Math.min(...offer.map((r) => r[0])), Math.min(...offer.map((r) => r[1]))];
  const [width, height] = [Math.max(...offer.map((r) => r[0] + r[2])) - x, Math.max(...offer.map((r) => r[1] + r[3])) - y];
  const [grownWidth, grownHeight] = [width * 1.05 + 4, height * 1.05 + 4];
  await compare('result', [[x + (width - grownWidth) / 2, y + (height - grownHeight) / 2, grownWidth, grownHeight]]);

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
  await until('the level button', async () => ready((await shows(['DashboardScreen']))?.get('LevelButton')));
  await still('the dashboard at rest');
  await compare('dashboard');

  // Music and sounds switched off in the settings: a tap starts the context, and it stays
  // silent, through the key presses of the level below too.
  const dashboard = await shows(['DashboardScreen']);
  await tap(dashboard.get('SettingsButton'));
  const settings = await until('the settings', async () => {
    const objects = byName(await dump());
    return ready(objects.get('MusicToggle')) && ready(objects.get('SoundsToggle')) ? objects : null;
  });
  await listen();
  await tap(settings.get('MusicToggle'));
  await tap(settings.get('SoundsToggle'));
  await tap(settings.get('CloseSettingsButton'));
  await until('the settings closed', async () => (await shows(['DashboardScreen'])) !== null);
  // The music fades out; from then on nothing is heard.
  await until('the music faded out', async () => (await audio()).quiet >= 20);
  const silent = async (what, since) => {
    const now = await audio();
    if (now.state !== 'running' || now.peak > 0 || now.buffers < since + 10) {
      throw new Error(`${what}: ${JSON.stringify(now)}`);
    }
  };
  await page.evaluate(() => { window.fivefoldHeard.peak = 0; });
  const mutedSince = (await audio()).buffers;

  // An unfinished board: one judged row of level 2, then the tab is hidden (the application's
  // pause: the game saves, the store flushes) and the page reloaded.
  const playLevel = async () => {
    const dashboard = await until('the dashboard', async () => {
      const objects = await shows(['DashboardScreen']);
      return objects && ready(objects.get('LevelButton')) ? objects : null;
    });
    await tap(dashboard.get('LevelButton'));
    // An interstitial may show on the way, once it has loaded: closed as soon as it can be.
    return until('the game screen', async () => {
      const objects = await shows(['GameScreen']);
      const close = lastDump.objects.find((o) => o.path.endsWith('/AdCloseButton'));
      if (ready(close)) {
        await tap(close);
      }
      return objects && ready(objects.get('KeyQ')) && ready(objects.get('KeyM')) ? objects : null;
    });
  };
  shown = await playLevel();
  await type('CRANE');
  await tap(shown.get('SubmitButton'));
  await until('the judged row', async () => (await firstRow()) === 'CRANE');
  await silent('sound with music and sounds switched off', mutedSince);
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
  await until('the game running', () => page.evaluate(() => window.Module?.SDL2?.audio?.scriptProcessorNode !== undefined));
  await listen();
  await playLevel();
  await until('the judged row after a reload', async () => (await firstRow()) === 'CRANE');
  await until('the audio context started by the tap', async () => (await audio()).state === 'running');
  await silent('sound after a reload with music and sounds switched off', 0);

  // Offline: the service worker's copy of the page and the game.
  await until('the service worker', () => page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active)));
  await context.setOffline(true);
  await page.reload();
  await until('the dashboard at level 2 after a reload offline', levelTwo);
  await playLevel();
  await until('the judged row after a reload offline', async () => (await firstRow()) === 'CRANE');
  // A physical keyboard plays as on the desktop: letters, then Enter for the submit button.
  const secondWord = levelWords[1];
  const wins = count('[Haptics] Success');
  for (const letter of secondWord) {
    const before = count('[Haptics] LightImpact');
    await page.keyboard.press(`Key${letter}`);
    await until(`the key ${letter}`, () => count('[Haptics] LightImpact') > before);
  }
  await page.keyboard.press('Enter');
  await until('level 2 won from the keyboard', () => count('[Haptics] Success') > wins);
  await context.setOffline(false);

  // A phone with a notch and a home indicator (emulated env(safe-area-inset-*)): the canvas
  // still fills the screen, and nothing that can be pressed or read lies under either.
  const INSETS = { top: 47, right: 0, bottom: 34, left: 0 };
  const notched = await browser.newContext({ viewport: VIEW, deviceScaleFactor: DPR, isMobile: true, hasTouch: true });
  const phone = await notched.newPage();
  phone.on('pageerror', (error) => lines.push(`pageerror: ${error.message}`));
  await (await notched.newCDPSession(phone)).send('Emulation.setSafeAreaInsetsOverride', { insets: INSETS });
  await phone.goto(`http://127.0.0.1:${server.address().port}/`);
  const phoneDump = async () => byName(await pageDump(phone));
  const clear = (objects, screen) => {
    const [top, bottom] = [INSETS.top * DPR, (VIEW.height - INSETS.bottom) * DPR];
    const covered = [...objects.values()].filter((o) => o.path.includes(`/${screen}/`)
      && (o.text || o.interactable !== undefined) && o.rect[2] > 0 && o.rect[3] > 0
      && (o.rect[1] < top || o.rect[1] + o.rect[3] > bottom));
    if (covered.length > 0) {
      throw new Error(`under the insets on the ${screen}: ${covered.map((o) => `${o.path} ${JSON.stringify(o.rect)}`).join(', ')}`);
    }
  };
  const closeButton = await until('the tutorial on a notched phone', async () => {
    const objects = await phoneDump();
    return ready(objects.get('CloseTutorialScreenButton')) ? objects.get('CloseTutorialScreenButton') : null;
  });
  clear(await phoneDump(), 'TutorialScreen');
  await phone.touchscreen.tap(centre(closeButton).x, centre(closeButton).y);
  const inset = await until('the game screen on a notched phone', async () => {
    const objects = await phoneDump();
    return ![...objects.values()].some((o) => o.path.includes('/TutorialScreen/')) && ready(objects.get('KeyM'))
      ? objects : null;
  });
  clear(inset, 'GameScreen');
  if (process.env.FIVEFOLD_WEB_SCREENSHOTS) {
    await phone.screenshot({ path: path.join(process.env.FIVEFOLD_WEB_SCREENSHOTS, 'browser-notched.png') });
  }
  // Moved out of the insets, not merely inside the screen: the desktop lays them out nearer the edges.
  if (!(inset.get('KeyM').rect[1] < desktop.layout.get('KeyM').rect[1]
    && inset.get('LevelLabel').rect[1] > desktop.layout.get('LevelLabel').rect[1])) {
    throw new Error('the keyboard and the level label did not move out of the insets');
  }
  const canvas = await phone.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return [box.left, box.top, box.width, box.height];
  });
  if (JSON.stringify(canvas) !== JSON.stringify([0, 0, VIEW.width, VIEW.height])) {
    throw new Error(`the canvas covers ${JSON.stringify(canvas)}, not the whole screen`);
  }
  await notched.close();

  // The same page with SDL's WebGL renderer drawing the game: the tutorial and the game
  // screen, against the desktop's pictures, with every difference classed.
  const glContext = await browser.newContext({ viewport: VIEW, deviceScaleFactor: DPR, isMobile: true, hasTouch: true });
  const glPage = await glContext.newPage();
  const glLines = [];
  glPage.on('console', (message) => glLines.push(message.text()));
  glPage.on('pageerror', (error) => lines.push(`pageerror: ${error.message}`));
  await glPage.addInitScript(() => { window.fivefoldLogLevel = 'debug'; });
  const glRaw = () => pageDump(glPage);
  const glDump = async () => byName(await glRaw());
  const glStill = (what) => atRest(glPage, what);
  const glCompare = async (name) => {
    const file = path.join(scratch, `browser-gl-${name}.png`);
    await glPage.screenshot({ path: file });
    const { counts, problem } = glDifferences(file, desktop.picture(name));
    console.log(`WebGL renderer, ${name}: ${JSON.stringify(counts)} pixels differ from the desktop's`);
    if (problem) {
      differences.push(`${name} (WebGL renderer): ${problem}`);
    }
    return counts;
  };
  const glTap = async (object) => glPage.touchscreen.tap(centre(object).x, centre(object).y);
  const glType = async (letters) => {
    for (const letter of letters) {
      const before = glLines.filter((line) => line.endsWith('[Haptics] LightImpact')).length;
      await glTap((await glDump()).get(`Key${letter}`));
      await until(`the press of ${letter} (WebGL)`,
        () => glLines.filter((line) => line.endsWith('[Haptics] LightImpact')).length > before);
    }
  };
  await glPage.goto(`http://127.0.0.1:${server.address().port}/gl/`);
  const glClose = await until('the tutorial (WebGL)', async () => {
    const objects = await glDump();
    return ready(objects.get('CloseTutorialScreenButton')) ? objects.get('CloseTutorialScreenButton') : null;
  });
  await glStill('the tutorial at rest (WebGL)');
  const glTutorial = await glCompare('tutorial');
  await glTap(glClose);
  await until('the game screen (WebGL)', async () => {
    const objects = await glDump();
    return ![...objects.values()].some((o) => o.path.includes('/TutorialScreen/')) && ready(objects.get('KeyQ'))
      && ready(objects.get('KeyM'));
  });
  await glType(WRONG_GUESS);
  await glTap((await glDump()).get('SubmitButton'));
  await until('the judged row (WebGL)', async () => (await glRaw()).objects
    .filter((o) => /\/Board\/Row0\/Box\d\/(Green|Yellow|Gray)Group\//.test(o.path) && o.text?.length === 1)
    .length === 5);
  await glStill('the judged row at rest (WebGL)');
  await glType(word.slice(0, 2));
  await glStill('the typed letters at rest (WebGL)');
  const glGame = await glCompare('game');
  // Drawn by SDL's WebGL renderer indeed, not by the page's own frame.
  if (glLines.some((line) => line.includes('unavailable')) || glTutorial.rounding + glTutorial.edge === 0
    || glGame.rounding + glGame.edge === 0) {
    throw new Error('the page as players get it did not draw with SDL\'s WebGL renderer');
  }
  await glContext.close();

  if (differences.length > 0) {
    throw new Error(`the browser's pictures differ from the desktop's (both kept):\n${differences.join('\n')}`);
  }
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
