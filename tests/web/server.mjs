// The browser build served by the game server itself, in Debian's Chromium (headless, through
// playwright-core, a phone's viewport and touch): the page and its WebSocket share one origin
// and one certificate, the development server's own, which Chromium is told to trust by its
// key (tests only). A first start registers over wss: the store holds exactly one user, the
// one the page saved in IndexedDB; a reload logs in as that user and registers nobody, and a
// resume of the tab reloads the user. A page of another origin is refused: 403 in the
// browser, a log line and a counter at the server.
//   node server.mjs WEB_DIR DEVSERVER
// Exits 77 (skipped) when the web build, Chromium, playwright-core or python3 (to read the
// store) is not there. Every wait is for a state, each with a generous bound.
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { byName, CHROMIUM, DPR, needBuildAndChromium, pageDump, playwrightChromium, ready, skip, until,
  VIEW } from './support.mjs';

const [webDir, devserver] = process.argv.slice(2);
const SOURCE = new URL('../..', import.meta.url).pathname;

needBuildAndChromium(webDir);
if (!devserver || !fs.existsSync(devserver)) {
  skip(`no game server at ${devserver}`);
}
const PYTHON = ['/usr/bin/python3', 'python3'].find((program) =>
  spawnSync(program, ['-c', 'import sqlite3'], { stdio: 'ignore' }).status === 0);
if (!PYTHON) {
  skip('no python3 with its sqlite3 module, which reads the server\'s store here');
}
const chromium = playwrightChromium(process.env.FIVEFOLD_NODE_MODULES);
if (!chromium) {
  skip('playwright-core is not installed (scripts/web --test-tools installs it)');
}

// The game server on a port the kernel picks, with a data folder of its own (certificate,
// SQLite store) and the browser build as its web root.
class GameServer {
  constructor(dataDir) {
    this.dataDir = dataDir;
    this.output = '';
    this.process = spawn(devserver, ['--port', '0', '--data-dir', dataDir, '--web-root', webDir,
      '--config', path.join(SOURCE, 'data/config/fivefold.json'), '--counters-s', '0'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
    this.exited = new Promise((resolve) => this.process.on('exit', (code, signal) => resolve({ code, signal })));
    this.process.stdout.on('data', (chunk) => { this.output += chunk; });
    this.process.stderr.on('data', (chunk) => { this.output += chunk; });
  }

  async port() {
    const found = await until('the game server listening', () => {
      if (this.process.exitCode !== null) {
        throw new Error(`the game server ended: ${this.output}`);
      }
      return this.output.match(/listening on wss:\/\/127\.0\.0\.1:(\d+)\//);
    });
    return Number(found[1]);
  }

  count(text) {
    return this.output.split('\n').filter((line) => line.includes(text)).length;
  }

  // The users in the store: id and the digest of their token.
  users() {
    const run = spawnSync(PYTHON, ['-c', 'import json, sqlite3, sys\n'
      + 'rows = sqlite3.connect(sys.argv[1]).execute("SELECT id, token_sha256 FROM users ORDER BY id").fetchall()\n'
      + 'print(json.dumps(rows))', path.join(this.dataDir, 'users.sqlite3')], { encoding: 'utf8' });
    if (run.status !== 0) {
      throw new Error(`cannot read the store: ${run.stderr}`);
    }
    return JSON.parse(run.stdout).map(([id, digest]) => ({ id, digest }));
  }

  // Stops it and waits for it to end, so that its folder can go.
  async stop() {
    if (this.process.exitCode === null && this.process.signalCode === null) {
      this.process.kill('SIGTERM');
    }
    return this.exited;
  }
}

// Chromium trusts exactly this certificate's key (the development server's self-signed one).
function spkiHash(certificateFile) {
  const certificate = new crypto.X509Certificate(fs.readFileSync(certificateFile));
  const spki = certificate.publicKey.export({ type: 'spki', format: 'der' });
  return crypto.createHash('sha256').update(spki).digest('base64');
}

// A save file the page keeps in IndexedDB, parsed, or null (the account is UserDataSO's).
const savedFile = (page, name) => page.evaluate((fileName) => new Promise((resolve) => {
  const open = indexedDB.open('/save');
  open.onerror = () => resolve(null);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) {
      resolve(null);
      return;
    }
    const store = db.transaction('FILE_DATA').objectStore('FILE_DATA');
    const keys = store.getAllKeys();
    keys.onerror = () => resolve(null);
    keys.onsuccess = () => {
      const key = keys.result.find((name) => name.endsWith(`/${fileName}`));
      if (key === undefined) {
        resolve(null);
        return;
      }
      const file = store.get(key);
      file.onerror = () => resolve(null);
      file.onsuccess = () => {
        try {
          resolve(JSON.parse(new TextDecoder().decode(file.result.contents)));
        } catch {
          resolve(null);
        }
      };
    };
  };
}), name);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'fivefold-web-server-'));
const server = new GameServer(path.join(scratch, 'server'));
const lines = [];
let failed = false;
let browser = null;
let other = null;
try {
  const port = await server.port();
  const origin = `https://127.0.0.1:${port}`;
  browser = await chromium.launch({ executablePath: CHROMIUM,
    args: ['--no-sandbox', `--ignore-certificate-errors-spki-list=${spkiHash(path.join(server.dataDir, 'ca.pem'))}`] });
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: DPR, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push(`pageerror: ${error.message}`));
  await page.addInitScript(() => { window.fivefoldLogLevel = 'debug'; });
  const received = (response) => lines.filter((line) => line.includes(`[WSS] MessageReceived : {"response":"${response}"`)).length;
  const dump = () => pageDump(page);

  // First start, from the game server: the tutorial, and the game registers in the background.
  await page.goto(`${origin}/`);
  const tutorial = await until('the tutorial', async () => {
    const now = await dump();
    const objects = byName(now);
    return JSON.stringify(now.screens) === JSON.stringify(['GameScreen', 'TutorialScreen'])
      && ready(objects.get('CloseTutorialScreenButton')) ? objects : null;
  });
  if (process.env.FIVEFOLD_WEB_SCREENSHOTS) {
    await page.screenshot({ path: path.join(process.env.FIVEFOLD_WEB_SCREENSHOTS, 'browser-from-the-game-server.png') });
  }
  const button = tutorial.get('CloseTutorialScreenButton');
  await page.touchscreen.tap((button.rect[0] + button.rect[2] / 2) / DPR, (button.rect[1] + button.rect[3] / 2) / DPR);
  await until('the game screen', async () => JSON.stringify((await dump()).screens) === JSON.stringify(['GameScreen']));
  await until('the login after the registration', () => received('user_register') === 1 && received('user_auth') === 1);
  await until('the user reloaded', () => received('user_reload') === 1);

  // Exactly one user in the store, and it is the one the page keeps.
  const users = server.users();
  if (users.length !== 1) {
    throw new Error(`the store holds ${users.length} users after one first start: ${JSON.stringify(users)}`);
  }
  const saved = await until('the account in IndexedDB', () => savedFile(page, 'UserDataSO.qdat.dev'));
  const digest = crypto.createHash('sha256').update(saved.userAuthToken || '').digest('hex');
  if (saved.userId !== users[0].id || digest !== users[0].digest) {
    throw new Error(`the page keeps user ${saved.userId}, the store holds user ${users[0].id}`
      + `${digest === users[0].digest ? '' : ' with another token'}`);
  }
  if (server.count(`[DevServer] registered user ${users[0].id}`) !== 1
    || server.count(`[DevServer] authenticated user ${users[0].id}`) !== 1) {
    throw new Error(`the server did not register and log in user ${users[0].id} once each:\n${server.output}`);
  }

  // A reload logs in as the same user and registers nobody. It waits for the closed tutorial
  // to be in IndexedDB (written after the account, or before it), so the page comes back to
  // the dashboard.
  await until('the closed tutorial in IndexedDB',
    async () => (await savedFile(page, 'GameplayData.qdat.dev'))?._wasTutorialShown === true);
  const before = lines.length;
  await page.reload();
  await until('the dashboard after the reload', async () => {
    const now = await dump();
    return JSON.stringify(now.screens) === JSON.stringify(['DashboardScreen'])
      && ready(byName(now).get('LevelButton'));
  });
  await until('the login after the reload', () => received('user_auth') === 2);
  await until('the user reloaded after the reload', () => received('user_reload') === 2);
  if (received('user_register') !== 1 || lines.slice(before).some((line) => line.includes('"request":"user_register"'))) {
    throw new Error('the reload registered again');
  }
  const afterReload = server.users();
  if (afterReload.length !== 1 || server.count(`[DevServer] authenticated user ${users[0].id}`) !== 2) {
    throw new Error(`after the reload: ${afterReload.length} users, `
      + `${server.count(`[DevServer] authenticated user ${users[0].id}`)} logins of user ${users[0].id}`);
  }

  // Hiding and showing the tab is the application's pause and resume: the resume reloads the
  // user through the request queue on the open socket, as on the desktop.
  const setVisible = (visible) => page.evaluate((shown) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => !shown });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (shown ? 'visible' : 'hidden') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, visible);
  await setVisible(false);
  await setVisible(true);
  await until('the user reloaded after the resume', () => received('user_reload') === 3);

  // A page of another origin (a plain local page) may not speak to the game server.
  other = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<!doctype html><title>another site</title>');
  });
  await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
  const otherPage = await context.newPage();
  const socketErrors = [];
  otherPage.on('websocket', (socket) => socket.on('socketerror', (error) => socketErrors.push(error)));
  await otherPage.goto(`http://127.0.0.1:${other.address().port}/`);
  const closed = await otherPage.evaluate((url) => new Promise((resolve) => {
    const socket = new WebSocket(url);
    socket.onopen = () => resolve('open');
    socket.onclose = (event) => resolve(`closed ${event.code}`);
  }), `wss://127.0.0.1:${port}/`);
  if (closed !== 'closed 1006') {
    throw new Error(`a page of another origin got its socket: ${closed}`);
  }
  await until('the 403 in the browser', () => socketErrors.some((error) => error.endsWith('Unexpected response code: 403')));
  const refused = `[DevServer] refused a WebSocket upgrade from origin http://127.0.0.1:${other.address().port}`;
  await until('the server\'s line', () => server.count(refused) === 1);
  server.process.kill('SIGUSR1');
  await until('the counter', () => server.count('refused origins 1;') === 1);

  // The browser's own trust decides: no word of a CA file, which only the desktop reads.
  const errors = lines.filter((line) => line.startsWith('pageerror:') || line.includes('[error]')
    || line.includes('[warning]'));
  if (errors.length > 0) {
    throw new Error(`errors on the page:\n${errors.join('\n')}`);
  }
  console.log(`served by the game server on ${origin}: registered user ${users[0].id} over wss, `
    + 'logged in again after a reload; a page of another origin was refused with 403');
} catch (error) {
  failed = true;
  await browser?.contexts()[0]?.pages()[0]?.screenshot({ path: path.join(scratch, 'failed.png') }).catch(() => {});
  console.error(`FAILED: ${error.message}`);
  fs.writeFileSync(path.join(scratch, 'page.log'), lines.join('\n'));
  fs.writeFileSync(path.join(scratch, 'server.log'), server.output);
  console.error(`what the page and the server logged is kept in ${scratch}`);
} finally {
  await browser?.close();
  other?.close();
  const { code, signal } = await server.stop();
  if (!failed && code !== 0) {
    failed = true;
    console.error(`FAILED: the game server ended with ${code ?? signal}:\n${server.output}`);
  }
}
if (failed) {
  process.exit(1);
}
fs.rmSync(scratch, { recursive: true, force: true });
