// scripts/webcheck's browser session (see there). Exits 0 when every check passed.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import net from 'node:net';

const require = createRequire(resolve('out/web-npm/package.json'));
const puppeteer = require('puppeteer-core');

const dir = process.env.MAGBOTS_WEB_DIR;
const shots = process.env.MAGBOTS_SHOTS;
const figuresPath = process.env.MAGBOTS_FIGURES;
const phone = { width: 390, height: 845, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const results = [];
const figures = {};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(name, ok, detail = '') {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

async function freePort() {
  return new Promise((res, rej) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => res(p)); });
    s.on('error', rej);
  });
}

// Polls fn in the page until it returns a truthy value or timeoutMs passes.
async function until(page, fn, timeoutMs, arg) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const v = await page.evaluate(fn, arg).catch(() => null);
    if (v) return v;
    await sleep(200);
  }
  return null;
}
const state = (page) => page.evaluate(() => (window.Module && Module._magbots_state ? Module._magbots_state() : -2));
const carPosition = (page) => page.evaluate(() => {
  const p = Module._malloc(12);
  const ok = Module._magbots_car_position(p);
  const v = ok ? [Module.HEAPF32[p >> 2], Module.HEAPF32[(p >> 2) + 1], Module.HEAPF32[(p >> 2) + 2]] : null;
  Module._free(p);
  return v;
});

// Frame times (ms) of the page's next `count` animation frames.
async function frameTimes(page, count) {
  return page.evaluate((n) => new Promise((done) => {
    const times = [];
    let last = performance.now();
    const step = (t) => { times.push(t - last); last = t; if (times.length < n) requestAnimationFrame(step); else done(times); };
    requestAnimationFrame(step);
  }), count);
}

async function openPage(browser, url, log) {
  const page = await browser.newPage();  // a browser or one of its contexts
  page.on('console', (m) => { const t = m.text(); log.push(t); if (/^(ERROR|WARN)/.test(t)) console.log('  page:', t.slice(0, 200)); });
  page.on('pageerror', (e) => { log.push('pageerror: ' + e.message); console.log('  page error:', e.message); });
  await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36' });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// The same navigation scenario on the desktop build (navscenario, Debian's Recast/Detour) and in the page
// (?nav=1, the npm library's WebAssembly build): the bakes, the path answers, the sampled points and
// every agent's position at each recorded frame must agree.
function compareNav(desktop, web) {
  const problems = [];
  if (desktop.bake.ok !== web.bake.ok || desktop.bake.polygons !== web.bake.polygons || desktop.bake.vertices !== web.bake.vertices)
    problems.push(`bakes differ: desktop ${JSON.stringify(desktop.bake)}, web ${JSON.stringify(web.bake)}`);
  if (JSON.stringify(desktop.paths) !== JSON.stringify(web.paths))
    problems.push(`path answers differ: desktop ${desktop.paths}, web ${web.paths}`);
  const dist = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  desktop.samples.forEach((p, i) => {
    const q = web.samples[i];
    if ((p === null) !== (q === null) || (p && dist(p, q) > 0.01)) problems.push(`sample ${i}: desktop ${p}, web ${q}`);
  });
  let worst = 0, worstAt = '', sum = 0, count = 0;
  if (desktop.frames.length !== web.frames.length) problems.push('the records have different frame counts');
  desktop.frames.forEach((f, i) => {
    const g = web.frames[i];
    if (!g) return;
    f.agents.forEach((p, k) => {
      const d = dist(p, g.agents[k]);
      sum += d; ++count;
      if (d > worst) { worst = d; worstAt = `agent ${k} at frame ${f.frame}`; }
    });
  });
  return { problems, worst, worstAt, mean: count ? sum / count : 0 };
}

const port = await freePort();
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir], { stdio: 'ignore' });
const profile = mkdtempSync(join(tmpdir(), 'magbots-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  // WebGL2 on the CPU (SwiftShader), as a machine without a GPU has it.
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
let browser;
try {
  for (let i = 0; i < 50; ++i) {  // the server is up once it answers
    const up = await new Promise((r) => { const s = net.connect(port, '127.0.0.1', () => { s.end(); r(true); }); s.on('error', () => r(false)); });
    if (up) break;
    await sleep(100);
  }
  browser = await puppeteer.launch({ executablePath: process.env.MAGBOTS_CHROMIUM, headless: true, args, pipe: true });
  const base = `http://127.0.0.1:${port}/index.html`;

  // 0. Navigation: the page's back end against the desktop's on the same scenario.
  {
    const navLog = [];
    const navPage = await openPage(browser, base + '?nav=1', navLog);
    const webNav = await until(navPage, () => window.Module && Module.magbotsNavScenario, 60000);
    await navPage.close();
    const desktopNav = process.env.MAGBOTS_DESKTOP_NAV ? JSON.parse(readFileSync(process.env.MAGBOTS_DESKTOP_NAV, 'utf8')) : null;
    if (!webNav || !desktopNav) {
      check('the desktop and the web navigation agree on the scenario', false, webNav ? 'no desktop record' : 'the page gave no record');
    } else {
      const web = JSON.parse(webNav);
      const c = compareNav(desktopNav, web);
      figures.navWorstMetres = c.worst;
      figures.navMeanMetres = c.mean;
      const limit = 0.01;  // metres, after ten seconds of crowd steering (the records round to 1 mm)
      check('the desktop and the web navigation agree on the scenario', c.problems.length === 0 && c.worst <= limit,
        (c.problems.length ? c.problems.join('; ') + '; ' : '') +
        `positions apart by ${c.mean.toFixed(4)} m on average, at most ${c.worst.toFixed(4)} m${c.worstAt ? ' (' + c.worstAt + ')' : ''}; limit ${limit} m`);
    }
  }

  // 1. The menu, a tap to start, a drag on the stick.
  let log = [];
  let page = await openPage(browser, base, log);
  const menu = await until(page, () => window.Module && Module._magbots_state && (Module._magbots_state() & 1) === 1, 60000);
  check('the game scene shows its tap-to-start menu', !!menu);
  figures.firstFrameMs = await page.evaluate(() => Module.magbotsFirstFrameMs);
  figures.gameSceneFrameMs = await page.evaluate(() => Module.magbotsGameSceneMs);
  check('the page reports its first game-scene frame', typeof figures.gameSceneFrameMs === 'number',
    `${Math.round(figures.gameSceneFrameMs)} ms after the page started`);
  await sleep(1500);
  await page.screenshot({ path: join(shots, 'web-menu.png') });
  const menuFrames = await frameTimes(page, 60);

  await page.touchscreen.tap(phone.width / 2, phone.height * 0.80);
  const playing = await until(page, () => (Module._magbots_state() & 3) === 2, 10000);
  check('a tap on TAP TO START starts the level', !!playing);
  await sleep(500);
  const before = await carPosition(page);
  // The stick: a thumb down low on the screen, dragged up (forward) and held.
  const sx = phone.width / 2, sy = phone.height * 0.72;
  await page.touchscreen.touchStart(sx, sy);
  for (let i = 1; i <= 10; ++i) { await page.touchscreen.touchMove(sx, sy - 8 * i); await sleep(30); }
  await sleep(2000);
  await page.screenshot({ path: join(shots, 'web-drive.png') });
  await page.touchscreen.touchEnd();
  const after = await carPosition(page);
  const moved = before && after ? Math.hypot(after[0] - before[0], after[2] - before[2]) : 0;
  check('a drag on the stick moves the car', moved > 1.0, `${moved.toFixed(2)} m`);
  await page.close();

  // 2. The simulator's bot plays level 1 on screen inside the page (?bot=1) and wins it; the save stays
  // in the browser's storage. The build phase and the arena are photographed as it plays, and the
  // arena's frame times are measured.
  // A context of its own: storage starts empty, as on a phone that never played (the first page's
  // unfinished level would greet the bot with the shop).
  const fresh = await browser.createBrowserContext();
  log = [];
  page = await openPage(fresh, base + '?bot=1&seed=7', log);
  const building = await until(page, () => window.Module && Module._magbots_state && (Module._magbots_state() & 2) === 2, 120000);
  if (building) {
    await sleep(15000);
    await page.screenshot({ path: join(shots, 'web-build.png') });
  }
  // The arena: the level still played (2) and the arena phase begun (4), for a whole second.
  let fighting = false;
  for (const end = Date.now() + 600000; Date.now() < end && !fighting;) {
    const arena = await until(page, () => (Module._magbots_state() & 6) === 6 || (Module.magbotsBot && Module.magbotsBot.done), end - Date.now());
    if (!arena || await page.evaluate(() => !!(Module.magbotsBot && Module.magbotsBot.done))) break;
    await sleep(1000);
    fighting = ((await state(page)) & 6) === 6;
  }
  if (fighting) {
    await sleep(8000);  // the robot walks in and the enemies arrive
    await page.screenshot({ path: join(shots, 'web-arena.png') });
    const times = await frameTimes(page, 120);
    const sorted = [...times].sort((a, b) => a - b);
    figures.arenaMeanFps = 1000 / (times.reduce((a, b) => a + b, 0) / times.length);
    figures.arenaSlowestFrameMs = sorted[sorted.length - 1];
    figures.arenaMedianFrameMs = sorted[Math.floor(sorted.length / 2)];
    console.log(`  arena: ${figures.arenaMeanFps.toFixed(1)} FPS on average, median frame ${figures.arenaMedianFrameMs.toFixed(1)} ms, slowest ${figures.arenaSlowestFrameMs.toFixed(1)} ms`);
  }
  check('the bot reaches the arena fight on screen', !!fighting && !!figures.arenaMeanFps);
  const bot = await until(page, () => Module.magbotsBot && Module.magbotsBot.done && Module.magbotsBot, 600000);
  check('the bot wins level 1 inside the page', !!bot && bot.won === true,
    bot ? `level ${bot.level} ${bot.won ? 'won' : 'lost'} after ${bot.gameSeconds.toFixed(0)} s of game time` : 'timed out');
  const flushed = await until(page, () => Module.magbotsStorage && !Module.magbotsStorage.running && Module.magbotsStorage.flushes > 0, 10000);
  check('the save was written to the browser storage', !!flushed);
  await page.close();

  // 3. A reload finds level 2 in the stored save.
  log = [];
  page = await openPage(fresh, base, log);
  const level = await until(page, () => window.Module && Module._magbots_saved_level && Module._magbots_saved_level() >= 0 && (Module._magbots_state() & 1) === 1 && Module._magbots_saved_level() + 1, 60000);
  check('after a reload the stored save is at level 2', level === 2, `level ${level || '?'}`);
  await page.close();
  figures.menuMeanFps = 1000 / (menuFrames.reduce((a, b) => a + b, 0) / menuFrames.length);

  // 4. The busiest arena (level 5: five enemies at once) for the frame-rate figure.
  if (!process.env.MAGBOTS_SKIP_BUSY) {
    const busy = await browser.createBrowserContext();
    page = await openPage(busy, base + '?bot=1&seed=7&level=5', []);
    const arena = await until(page, () => (Module._magbots_state() & 6) === 6, 900000);
    if (arena) {
      await sleep(6000);  // the five enemies arrive and fight
      await page.screenshot({ path: join(shots, 'web-arena-busy.png') });
      const times = await frameTimes(page, 90);
      // Only frames of the fight count: the level must still be played when they end.
      figures.busyArenaStillFighting = ((await state(page)) & 6) === 6;
      const sorted = [...times].sort((a, b) => a - b);
      figures.busyArenaMeanFps = 1000 / (times.reduce((a, b) => a + b, 0) / times.length);
      figures.busyArenaMedianFrameMs = sorted[Math.floor(sorted.length / 2)];
      figures.busyArenaSlowestFrameMs = sorted[sorted.length - 1];
      console.log(`  busiest arena (level 5): ${figures.busyArenaMeanFps.toFixed(1)} FPS on average, median frame ${figures.busyArenaMedianFrameMs.toFixed(1)} ms${figures.busyArenaStillFighting ? '' : ' (the fight ended while measured)'}`);
    }
    check('the bot reaches level 5\'s arena for the frame-rate figure', !!arena);
    await page.close();
  }
} catch (e) {
  check('the browser session ran', false, String(e && e.stack || e));
} finally {
  if (browser) await browser.close().catch(() => {});
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
writeFileSync(figuresPath, JSON.stringify(figures, null, 2) + '\n');
const failed = results.filter((r) => !r.ok).length;
console.log(`webcheck: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
