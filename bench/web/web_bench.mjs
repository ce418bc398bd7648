// The web page's figures in headless Chromium: a complete run's wall time beside
// its pauses; at two window sizes, key to changed pixels and what the page (and
// the whole browser) does while a key is awaited; the time to the first field on
// a slow mobile link; and the bytes a visitor downloads.
//
//   node bench/web/web_bench.mjs PAGE_DIR MORVISK_REPLAY [LATENCY_KEYS]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import url from 'node:url';
import zlib from 'node:zlib';

const root = path.resolve(path.dirname(url.fileURLToPath(import.meta.url)), '../..');
const { kChromiumOptions, loadPlaywright, serve } = await import(path.join(root, 'tests/web/page_server.mjs'));
const { chromium } = await loadPlaywright();

const [pageDir, replay, latencyKeys = '200'] = process.argv.slice(2);
// The tests' example, as one line of script and as runs of characters between Enters.
const kScript = fs.readFileSync(path.join(root, 'tests/support/example.keys'), 'utf8').replace(/[\r\n]/g, '');
const kExample = kScript.split('<Enter>').flatMap((piece, i) => [...(i > 0 ? ['Enter'] : []), ...(piece ? [piece] : [])]);

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p / 100 * sorted.length) - 1)];
}

// The pauses of the same run, from morvisk-replay's virtual clock.
function replayPauses() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvisk-bench-'));
  spawnSync(replay, ['--dir', dir, '--dump', path.join(dir, 'dump'), '-'], { input: kScript });
  const time = Number(/^time (\d+)$/m.exec(fs.readFileSync(path.join(dir, 'dump'), 'utf8'))[1]);
  fs.rmSync(dir, { recursive: true });
  return time;
}

// Counts what the page does: frames put on the canvas, timers set, animation
// frames asked for; and when the first frame came.
function instrument() {
  window.counts = { frames: 0, timers: 0, animationFrames: 0 };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    ++window.counts.frames;
    window.lastFrame = performance.now();
    if (window.firstFrame === undefined) window.firstFrame = window.lastFrame;
    return put.apply(this, args);
  };
  const setTimer = window.setTimeout;
  window.setTimeout = function (...args) {
    ++window.counts.timers;
    return setTimer.apply(this, args);
  };
  const animate = window.requestAnimationFrame;
  window.requestAnimationFrame = function (...args) {
    ++window.counts.animationFrames;
    return animate.apply(this, args);
  };
  document.addEventListener('morvisk-end', () => { window.ended = performance.now(); });
}

// The page's files gzip-compressed, as most static hosts serve them.
function serveCompressed(dir) {
  dir = path.resolve(dir);
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname).replace(/\/$/, '/index.html');
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Encoding': 'gzip', 'Content-Length': body.length });
    response.end(body);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1',
    () => resolve({ port: server.address().port, close: () => server.close() })));
}

const server = await serve(pageDir);
const address = `http://127.0.0.1:${server.port}/`;
const browser = await chromium.launch(kChromiumOptions);
// The page's own policy allows no evaluated strings, which playwright's polling
// of a function needs; the policy has no bearing on the figures.
const newPage = () => browser.newPage({ bypassCSP: true });

// A complete run, every key typed the moment the first field waits, so that no
// other key wait falls in the time measured (keys typed during the effects would
// be lost past the PC's 15, as on a PC).
{
  const pauses = replayPauses();
  const page = await newPage();
  await page.addInitScript(instrument);
  await page.goto(address);
  await page.evaluate(keys => {
    const root = document.querySelector('[data-morvisk]');
    new MutationObserver((changes, observer) => {
      if (root.dataset.state !== 'waiting') return;
      observer.disconnect();
      window.waited = performance.now();
      for (const part of keys) {
        for (const key of part === 'Enter' ? ['Enter'] : part)
          root.querySelector('.morvisk-keys').dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
      }
      window.typed = performance.now();
    }).observe(root, { attributes: true, attributeFilter: ['data-state'] });
  }, kExample);
  await page.waitForFunction(() => window.ended !== undefined, null, { timeout: 60000 });
  const times = await page.evaluate(() => ({ wall: window.ended - window.firstFrame, wait: window.typed - window.waited }));
  const wall = times.wall - times.wait;
  console.log(`complete run: ${wall.toFixed(0)} ms from the first frame to the end, less ${times.wait.toFixed(1)} ms ` +
    `of typing; pauses ${pauses} ms, ratio ${(wall / pauses).toFixed(3)} (goal <= 1.02)`);
  await page.close();
}

// At a desktop window and at a large one: key to changed pixels, then what
// waiting for a key costs.
for (const [width, height, ratio] of [[1280, 720, 1], [2560, 1440, 2]]) {
  const context = await browser.newContext({ bypassCSP: true, viewport: { width, height }, deviceScaleFactor: ratio });
  const page = await context.newPage();
  const shape = `${width}x${height} @${ratio}`;
  await page.addInitScript(instrument);
  await page.goto(address);
  await page.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: 60000 });

  // Key to changed pixels: a character, then Backspace, in the first field; each
  // keydown's time stamp against the frame put on the canvas that shows it, and
  // against the next animation frame after it, which paints it (an animation frame
  // loop keeps Chromium's frames going, as a visible page's would).
  await page.evaluate(() => {
    window.latencies = [];
    let pending = null;
    // A frame's time stamp is its start, which may be before the frame was put,
    // yet that frame paints it: what counts is when its callbacks run.
    requestAnimationFrame(function loop() {
      const now = performance.now();
      if (pending && window.counts.frames > pending.frames) {
        window.latencies.push([window.lastFrame - pending.pressed, now - pending.pressed]);
        pending = null;
      }
      if (!window.latencyDone) requestAnimationFrame(loop);
    });
    document.addEventListener('keydown', event => {
      pending = { pressed: event.timeStamp, frames: window.counts.frames };
    }, true);
  });
  const n = Number(latencyKeys);
  for (let i = 0; i < n; ++i) {
    await page.keyboard.press(i % 2 ? 'Backspace' : 'x');
    // Polled by a timer, not by animation frames, so that keys come at any point of a frame.
    await page.waitForFunction(count => window.latencies.length >= count, i + 1, { timeout: 60000, polling: 7 });
  }
  const latencies = await page.evaluate(() => { window.latencyDone = true; return window.latencies; });
  const put = latencies.map(pair => pair[0]);
  const painted = latencies.map(pair => pair[1]);
  console.log(`${shape}: key to frame put on the canvas, ${n} keys: p50 ${percentile(put, 50).toFixed(2)} ms, ` +
    `p99 ${percentile(put, 99).toFixed(2)} ms, max ${Math.max(...put).toFixed(2)} ms`);
  console.log(`${shape}: key to the animation frame that paints it: p50 ${percentile(painted, 50).toFixed(2)} ms, ` +
    `p99 ${percentile(painted, 99).toFixed(2)} ms, max ${Math.max(...painted).toFixed(2)} ms (goal <= 16.7)`);

  // Waiting for a key: over five seconds, only the cursor's and blink's phases;
  // the main thread's busy time as a share of one core, and its long tasks.
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver(list => window.longTasks.push(...list.getEntries().map(entry => entry.duration)))
      .observe({ type: 'longtask' });
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
    .map(metric => [metric.name, metric.value]));
  // Every process of the browser (renderer, GPU, browser), as a CPU meter sees it.
  const system = await browser.newBrowserCDPSession();
  const cpuTime = async () => (await system.send('SystemInfo.getProcessInfo')).processInfo
    .reduce((total, process) => total + process.cpuTime, 0);
  const before = await page.evaluate(() => ({ ...window.counts }));
  const start = await metrics();
  const cpuBefore = await cpuTime();
  await page.waitForTimeout(5000);  // the bench measures an idle stretch of this length
  const cpuAfter = await cpuTime();
  const end = await metrics();
  const after = await page.evaluate(() => ({ ...window.counts, longTasks: window.longTasks }));
  const busy = (end.TaskDuration - start.TaskDuration) / (end.Timestamp - start.Timestamp);
  const cpu = (cpuAfter - cpuBefore) / (end.Timestamp - start.Timestamp);
  console.log(`${shape}: waiting for a key, 5 s: the browser's processes ${(cpu * 100).toFixed(1)}% of a core, ` +
    `its main thread busy ${(busy * 100).toFixed(2)}%, ` +
    `${after.frames - before.frames} frames, ${after.timers - before.timers} timers, script ` +
    `${((end.ScriptDuration - start.ScriptDuration) * 1000).toFixed(1)} ms, ${after.longTasks.length} long tasks` +
    `${after.longTasks.length ? ' (longest ' + Math.max(...after.longTasks).toFixed(0) + ' ms)' : ''} ` +
    `(the cursor turns every 114 ms)`);
  await context.close();
}

// From the address typed to the first field on a slow mobile link (Chromium's
// own Slow 3G: 2 s per request, 50 KB/s each way), served as make serve serves it
// and served compressed, as most static hosts do.
{
  const compressed = await serveCompressed(pageDir);
  for (const [how, at] of [['as files', address], ['gzip-compressed', `http://127.0.0.1:${compressed.port}/`]]) {
    const context = await browser.newContext({ bypassCSP: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 2000,
      downloadThroughput: 50000, uploadThroughput: 50000 });
    await page.goto(at, { waitUntil: 'commit', timeout: 120000 });
    await page.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: 120000 });
    const first = await page.evaluate(() => performance.now());
    console.log(`Slow 3G, ${how}: the first field after ${(first / 1000).toFixed(2)} s (goal <= 6)`);
    await context.close();
  }
  compressed.close();
}

await browser.close();
server.close();

// What a visitor downloads.
let total = 0;
for (const name of ['index.html', 'morvisk.js', 'morvisk-core.js', 'morvisk-core.wasm']) {
  const data = fs.readFileSync(path.join(pageDir, name));
  const gzipped = zlib.gzipSync(data, { level: 9 }).length;
  total += gzipped;
  console.log(`${name.padEnd(20)} ${String(data.length).padStart(7)} bytes, gzip -9 ${String(gzipped).padStart(6)}`);
}
console.log(`the page in all, gzip -9: ${total} bytes = ${(total / 1024).toFixed(1)} KiB (goal <= 64 KiB)`);
const single = fs.readFileSync(path.join(pageDir, 'morvisk-single.html'));
console.log(`morvisk-single.html  ${single.length} bytes, gzip -9 ${zlib.gzipSync(single, { level: 9 }).length}`);
