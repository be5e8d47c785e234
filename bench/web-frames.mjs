// The browser build's frame cost in headless Chromium with a phone's viewport (390x844 at
// density 3, touch): the main thread's time in each animation frame in which the game ran a
// frame, while a judged row flips and while the result screen plays (confetti, coins), at
// full speed and under 4x CPU throttling (DevTools Emulation.setCPUThrottlingRate); then the
// frames the game runs while nothing moves (the board once a row is judged), and the longest
// animation frame while the look back searches between frames (slices of at most 4 ms, in
// tasks of their own after each frame), the longest wait between two animation frames then,
// and the slices' count and time (page builds before they were counted print NaN). Each run a fresh profile: the tutorial is closed,
// a wrong word and then level 1's word are typed by taps on the game's keys.
// Budgets: CPU per frame p99 at most 8 ms; no frame while nothing moves.
//   scripts/web --test-tools && node bench/web-frames.mjs [RUNS] [RENDERER...]
// RENDERER is SDL's render driver, "opengles2" (SDL's WebGL renderer, the page's own
// default) by default; "software" draws SDL's software frame onto the canvas instead (at the
// page's points, not its pixels); "exact" draws the desktop's exact pixels (its software
// renderer at the device's pixels, shown through WebGL); "page" sets nothing.
// The time is what the page's script and the game spend inside requestAnimationFrame; the
// browser's own compositing and its GPU process are not in it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { byName, DPR, pageDump, playwrightChromium, ready, until as untilWithin, VIEW }
  from '../tests/web/support.mjs';

// FIVEFOLD_WEB_DIR: another build to measure (build/web by default).
const root = path.resolve(process.env.FIVEFOLD_WEB_DIR || new URL('../build/web', import.meta.url).pathname);
const runs = Number(process.argv[2] || 3);
const renderers = process.argv.length > 3 ? process.argv.slice(3) : ['opengles2'];
const cache = process.env.FIVEFOLD_DEPS_CACHE || path.join(process.env.HOME, '.cache', 'fivefold-deps');
const chromium = playwrightChromium(path.join(cache, 'web', 'node'));
if (!chromium) {
  throw new Error('playwright-core is not installed (scripts/web --test-tools installs it)');
}
const BOUND_MS = 120000;
const until = (what, check) => untilWithin(what, check, BOUND_MS);
const RESULT_FRAMES = 400; // about 7 s at 60 Hz
const words = fs.readFileSync(new URL('../data/LevelsDatabase/English.txt', import.meta.url), 'utf8')
  .split('\n').map((line) => line.trim());
const [answer, wrong] = [words[0], words.find((word) => word.length === 5 && word !== words[0])];

// The page's files; shell.js with the render driver of the run appended (/RENDERER/...).
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png' };
const server = http.createServer((request, response) => {
  const [, renderer, ...rest] = decodeURIComponent(new URL(request.url, 'http://x').pathname).split('/');
  const name = rest.join('/') || 'index.html';
  const file = path.join(root, name);
  if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404).end();
    return;
  }
  let body = fs.readFileSync(file);
  if (name === 'shell.js' && renderer !== 'page') {
    // The runtime runs Module.preRun from its end: the first entry runs last, after the page's.
    const setting = renderer === 'exact' ? "ENV.FIVEFOLD_EXACT_PIXELS = '1'"
      : `ENV.SDL_RENDER_DRIVER = ${JSON.stringify(renderer)}`;
    body = Buffer.concat([body, Buffer.from(`\nModule.preRun.unshift(function () { ${setting}; });\n`)]);
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

// Times every animation frame callback; a frame counts when the game ran one in it.
function instrument() {
  const request = window.requestAnimationFrame.bind(window);
  window.fivefoldBench = { recording: false, frames: [], longest: 0, last: 0, gap: 0 };
  window.requestAnimationFrame = (callback) => request((time) => {
    const game = window.Module;
    const before = game && game.calledRun ? game._fivefold_frames_run() : 0;
    const start = performance.now();
    // The longest wait between two animation frames: a background slice that held one shows here.
    const bench = window.fivefoldBench;
    bench.gap = Math.max(bench.gap, bench.recording && bench.last ? start - bench.last : 0);
    bench.last = start;
    try {
      callback(time);
    } finally {
      const bench = window.fivefoldBench;
      const took = performance.now() - start;
      if (bench.recording && game && game.calledRun && game._fivefold_frames_run() !== before) {
        bench.frames.push(took);
      }
      bench.longest = Math.max(bench.longest, bench.recording ? took : 0);
    }
  });
}


// Frames the game runs in p_count animation frames.
const framesIn = (page, count) => page.evaluate((wanted) => new Promise((resolve) => {
  const start = window.Module._fivefold_frames_run();
  let seen = 0;
  const next = () => (++seen === wanted ? resolve(window.Module._fivefold_frames_run() - start)
    : requestAnimationFrame(next));
  requestAnimationFrame(next);
}), count);

async function run(browser, renderer, throttle) {
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: DPR, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.addInitScript(instrument);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  const dump = () => pageDump(page);
  const shows = async (screens) => {
    const now = await dump();
    return JSON.stringify(now.screens) === JSON.stringify(screens) ? byName(now) : null;
  };
  const settled = async () => (await framesIn(page, 30)) === 0;
  const tap = async (object) => {
    const before = await page.evaluate(() => window.Module._fivefold_frames_run());
    await page.touchscreen.tap((object.rect[0] + object.rect[2] / 2) / DPR, (object.rect[1] + object.rect[3] / 2) / DPR);
    await until('the tap answered', async () =>
      (await page.evaluate(() => window.Module._fivefold_frames_run())) > before);
  };
  const record = async (on) => page.evaluate((value) => {
    const bench = window.fivefoldBench;
    bench.recording = value;
    const frames = bench.frames;
    const result = { frames, longest: bench.longest, gap: bench.gap };
    bench.frames = [];
    bench.longest = 0;
    bench.gap = 0;
    bench.last = 0;
    return result;
  }, on);
  const type = async (keys, word) => {
    for (const letter of word) {
      await tap(keys.get(`Key${letter}`));
    }
    await tap(keys.get('SubmitButton'));
  };

  await page.goto(`http://127.0.0.1:${server.address().port}/${renderer}/`);
  const tutorial = await until('the tutorial', async () => {
    const objects = await shows(['GameScreen', 'TutorialScreen']);
    return objects && ready(objects.get('CloseTutorialScreenButton')) ? objects : null;
  });
  await until('the tutorial at rest', settled);
  await tap(tutorial.get('CloseTutorialScreenButton'));
  const keys = await until('the game screen', async () => {
    const objects = await shows(['GameScreen']);
    return objects && ![...objects.values()].some((o) => o.path.includes('/TutorialScreen/'))
      && ready(objects.get('KeyQ')) && ready(objects.get('KeyM')) ? objects : null;
  });
  await until('the game screen at rest', settled);
  await record(true);
  await type(keys, wrong); // with the key presses' own animations
  await until('the row judged and at rest', settled);
  const flips = await record(false);
  const idle = await framesIn(page, 120);
  await record(true);
  await type(keys, answer);
  await until('the result screen', async () => (await dump()).screens.includes('ResultScreen'));
  // Its sequence, then the claim button's bounce, which runs as long as the screen is open.
  const shown = await page.evaluate(() => window.Module._fivefold_frames_run());
  await until('the result screen played', async () =>
    (await page.evaluate(() => window.Module._fivefold_frames_run())) > shown + RESULT_FRAMES);
  const result = await record(false);
  // The look back of the game just won: its first row searches the whole dictionary.
  const lookBack = await until('the look back button', async () => {
    const objects = byName(await dump());
    return ready(objects.get('AnalysisButton')) ? objects.get('AnalysisButton') : null;
  });
  // The background slices the page ran (count, seconds), where the search's time goes.
  const slices = () => page.evaluate(() => [window.Module._fivefold_slices_run
    ? window.Module._fivefold_slices_run() : NaN, window.Module._fivefold_slice_seconds
    ? window.Module._fivefold_slice_seconds() : NaN]);
  await record(true);
  const slicesBefore = await slices();
  const searching = Date.now();
  await tap(lookBack);
  await until('the look back', async () => (await dump()).objects.some((o) =>
    o.path.endsWith('/Row1/CountsLabel') && (o.text || '').includes('\u2192')));
  const searched = Date.now() - searching;
  const slicesAfter = await slices();
  const analysis = await record(false);
  analysis.slices = slicesAfter[0] - slicesBefore[0];
  analysis.sliceMs = (slicesAfter[1] - slicesBefore[1]) * 1000;
  await context.close();
  return { flips: flips.frames, result: result.frames, idle, analysis, searched };
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)] : NaN;
};
const describe = (frames) => `${frames.length} frames, p50 ${percentile(frames, 0.5).toFixed(2)} ms, `
  + `p99 ${percentile(frames, 0.99).toFixed(2)} ms, max ${Math.max(...frames).toFixed(2)} ms`;

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  for (const renderer of renderers) {
    for (const throttle of [1, 4]) {
      const all = { flips: [], result: [], idle: [], longest: [], searched: [], analysis: [], gaps: [], slices: [] };
      // Alternating would mix the throttled and the free runs' caches; each run is a fresh
      // profile anyway.
      for (let i = 0; i < runs; ++i) {
        const one = await run(browser, renderer, throttle);
        all.flips.push(...one.flips);
        all.result.push(...one.result);
        all.idle.push(one.idle);
        all.analysis.push(...one.analysis.frames);
        all.longest.push(one.analysis.longest);
        all.gaps.push(one.analysis.gap);
        all.slices.push(`${one.analysis.slices} slices, ${one.analysis.sliceMs.toFixed(0)} ms`);
        all.searched.push(one.searched);
      }
      const label = `${renderer}, CPU x${throttle}`;
      console.log(`${label}: row flips: ${describe(all.flips)} (budget p99 8 ms)`);
      console.log(`${label}: result screen: ${describe(all.result)} (budget p99 8 ms)`);
      console.log(`${label}: idle: ${all.idle.join(', ')} frames in 120 animation frames (budget 0)`);
      console.log(`${label}: look back: ${describe(all.analysis)}; longest animation frame `
        + `${all.longest.map((v) => v.toFixed(1)).join(', ')} ms; longest wait between animation frames `
        + `${all.gaps.map((v) => v.toFixed(1)).join(', ')} ms; shown after ${all.searched.join(', ')} ms`);
      console.log(`${label}: look back's background slices: ${all.slices.join('; ')}`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
