// What the browser tests and benches share: the phone they emulate, skipping with a reason,
// loading playwright-core, waiting for a state, and reading the page's dump.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

// CTest's code for a skipped test.
export const SKIP = 77;
export const CHROMIUM = process.env.FIVEFOLD_CHROMIUM || '/usr/bin/chromium';
// The phone: 390x844 points at three pixels a point; the desktop lays out the same pixels.
export const VIEW = { width: 390, height: 844 };
export const DPR = 3;

export function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(SKIP);
}

// Skips unless the browser build and Chromium are there.
export function needBuildAndChromium(webDir) {
  if (!webDir || !fs.existsSync(path.join(webDir, 'fivefold.wasm'))) {
    skip(`no browser build in ${webDir} (scripts/web builds it)`);
  }
  if (!fs.existsSync(CHROMIUM)) {
    skip(`no Chromium at ${CHROMIUM} (apt-get install chromium)`);
  }
}

// playwright-core's chromium from p_modules (the folder holding node_modules), or null.
export function playwrightChromium(modules) {
  try {
    const require = createRequire(path.join(modules || '.', 'x.js'));
    return require('playwright-core').chromium;
  } catch {
    return null;
  }
}

// Polls check until it gives a truthy value, which it returns; fails after boundMs.
export async function until(what, check, boundMs = 60000) {
  const end = Date.now() + boundMs;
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

// The objects of a dump by their last name.
export function byName(dump) {
  return new Map((dump.objects || []).map((object) => [object.path.split('/').pop(), object]));
}

// Fully faded in (no "alpha" below 1 in the dump), and pressable when it is a button.
export function ready(object) {
  return object !== undefined && (object.alpha === undefined || object.alpha >= 1) && object.interactable !== false;
}

// The page's interface as the game dumps it (the script command "dump"); no objects until
// the game runs.
export function pageDump(page) {
  return page.evaluate(() => {
    const game = window.Module;
    return game && game.calledRun ? JSON.parse(game.UTF8ToString(game._fivefold_dump())) : { objects: [] };
  });
}

// Waits until nothing moves: the browser's animation frames keep coming, and the game runs no
// frame in 30 of them.
export function atRest(page, what, boundMs = 60000) {
  return until(what, () => page.evaluate(() => new Promise((resolve) => {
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
  })), boundMs);
}
