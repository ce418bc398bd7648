// The web page in Debian's Chromium, driven by playwright-core: whole runs typed
// into the page, the file it hands over, the ends of a run, the picture and the
// page's layout. morvisk-replay, on the same keys, is the oracle for the file.
//
//   node browser_test.mjs PAGE_DIR MORVISK_REPLAY [SCENARIO...] [--screenshot FILE]
//
// Every scenario runs in a fresh browser context of one browser, three at a time;
// each fails on any error on the browser's console. The page is served as make
// serve serves it, by python3's http.server on 127.0.0.1, at a free port.
// morvisk-replay, on the same keys, is also the oracle for the pictures.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { kChromiumOptions, loadPlaywright, serve } from './page_server.mjs';

const { chromium } = await loadPlaywright();

const args = process.argv.slice(2);
const screenshotAt = args.indexOf('--screenshot');
const screenshotFile = screenshotAt >= 0 ? args.splice(screenshotAt, 2)[1] : null;
const [pageDir, replay, ...only] = args;
const kWait = 60000;  // a loaded machine is slow; nothing here waits for a fixed time

// The example application, as a key script of morvisk-replay.
const kExample = 'Sample<Enter>17<Enter>ab<Enter>Norway<Enter>Jane Doe<Enter><Enter><Enter><Enter>' +
  'nnyasm<Enter>demos<Enter>10<Enter>nn';

// What morvisk-replay leaves after a key script: the file it wrote, and the dump.
function replayRun(script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvisk-web-'));
  const result = spawnSync(replay, ['--dir', dir, '--dump', path.join(dir, '.dump'), '-'], { input: script });
  const files = fs.readdirSync(dir).filter(name => !name.startsWith('.'));
  const out = { status: result.status, files: {} };
  for (const name of files) out.files[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, { recursive: true });
  return out;
}

// The screen that the page starts from, as a morvisk-replay --screen file.
function promptScreen() {
  const rows = ['C:\\>morvisk'.padEnd(80), ...Array(24).fill(' '.repeat(80))];
  const attributes = Array(25).fill('07'.repeat(80));
  return ['screen', ...rows, 'attributes', ...attributes, 'cursor 12 1', ''].join('\n');
}

// morvisk-replay's picture of the run from the page's prompt, as a data: URL.
function replayPicture(script, extra, dots = '9') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvisk-web-'));
  fs.writeFileSync(path.join(dir, '.screen'), promptScreen());
  const png = path.join(dir, '.png');
  spawnSync(replay, ['--dir', dir, '--screen', path.join(dir, '.screen'), '--png', png, '--png-dots', dots,
    ...extra, '-'], { input: script });
  const url = 'data:image/png;base64,' + fs.readFileSync(png).toString('base64');
  fs.rmSync(dir, { recursive: true });
  return url;
}

// ---- Driving the page ----

class Run {
  constructor(page, url) {
    this.page = page;
    this.errors = [];
    page.on('console', message => {
      if (message.type() === 'error') this.errors.push(message.text());
    });
    page.on('pageerror', error => this.errors.push(error.message));
    this.url = url;
  }

  async open() {
    // Every application file the page announces, as the group's site would get it.
    await this.page.addInitScript(() => {
      window.announced = [];
      document.addEventListener('morvisk-application', event => {
        window.announced.push({ name: event.detail.name, bytes: Array.from(event.detail.bytes) });
      });
    });
    await this.page.goto(this.url);
  }

  state(value) {
    return this.page.waitForSelector(`[data-morvisk][data-state=${value}]`, { timeout: kWait });
  }

  // Types a key script as keydowns; <Break> is Ctrl-Break, and a character that
  // keyboard.type cannot send as a keydown (é) goes through the browser's protocol.
  async type(script) {
    const named = { Enter: 'Enter', Esc: 'Escape', BS: 'Backspace', Tab: 'Tab', Up: 'ArrowUp' };
    for (const [, name, text] of script.matchAll(/<([^>]+)>|([^<]+)/g)) {
      if (name === 'Break') await this.dispatch('Cancel', { modifiers: 2 });
      else if (name) await this.page.keyboard.press(named[name]);
      for (const character of text || '') {
        if (character.charCodeAt(0) < 128) await this.page.keyboard.type(character);
        else await this.dispatch(character, { text: character });
      }
    }
  }

  async dispatch(key, extra) {
    this.cdp = this.cdp || await this.page.context().newCDPSession(this.page);
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, ...extra });
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, ...extra });
  }

  async paste(text) {
    await this.page.evaluate(text => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      const field = document.querySelector('.morvisk-keys');
      field.focus();
      field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
  }

  status() {
    return this.page.textContent('.morvisk-status');
  }

  async download() {
    const [download] = await Promise.all([
      this.page.waitForEvent('download', { timeout: kWait }),
      this.page.click('.morvisk-download'),
    ]);
    return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
  }

  announced() {
    return this.page.evaluate(() => window.announced);
  }
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}
function sameBytes(a, b) {
  return Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
}
function show(bytes) {
  return JSON.stringify(Buffer.from(bytes).toString('latin1'));
}

// How the canvas differs from a picture (a data: URL): '' when it is the same.
function canvasDifference(run, picture) {
  return run.page.evaluate(async url => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.querySelector('.morvisk canvas');
    const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const wanted = scratch.getImageData(0, 0, image.width, image.height).data;
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    if (wanted.length !== shown.length) return `canvas ${canvas.width}x${canvas.height}, replay ${image.width}x${image.height}`;
    for (let i = 0; i < wanted.length; ++i)
      if (wanted[i] !== shown[i]) return `pixel ${(i >> 2) % image.width},${Math.floor((i >> 2) / image.width)} differs`;
    return '';
  }, picture);
}

// Waits until the canvas shows one of the pictures: '' then, else how it differs.
async function waitForPicture(run, pictures) {
  const deadline = Date.now() + kWait;
  for (;;) {
    const differences = [];
    for (const picture of pictures) differences.push(await canvasDifference(run, picture));
    if (differences.includes('') || Date.now() > deadline) return differences.includes('') ? '' : differences[0];
  }
}

// The screen as the run left it is the picture morvisk-replay draws after the same keys.
async function checkLeftAsReplay(run, script) {
  const difference = await canvasDifference(run, replayPicture(script, []));
  check(difference === '', `the screen as left is not morvisk-replay's: ${difference}`);
}

// A complete run ends with the file offered, announced and shown, and the prompt back.
async function checkComplete(run, script) {
  const expected = replayRun(script);
  check(expected.status === 0, `morvisk-replay ended ${expected.status}`);
  const [name] = Object.keys(expected.files);
  await run.state('ended');
  const file = await run.download();
  check(file.name === name, `download named ${file.name}, not ${name}`);
  check(sameBytes(file.bytes, expected.files[name]),
    `downloaded ${show(file.bytes)}\nmorvisk-replay wrote ${show(expected.files[name])}`);
  const announced = await run.announced();
  check(announced.length === 1 && announced[0].name === name && sameBytes(announced[0].bytes, expected.files[name]),
    `announced ${JSON.stringify(announced)}`);
  const shown = await run.page.textContent('.morvisk-file pre');
  check(shown.includes('Handle.....: ') && !shown.includes('\r'), `file shown as ${JSON.stringify(shown)}`);
  check((await run.status()).includes('complete'), `status line: ${await run.status()}`);
  return file.bytes;
}

// ---- Scenarios ----

const scenarios = {
  async example_run_and_again(run) {
    await run.open();
    await run.state('waiting');
    if (screenshotFile) await run.page.locator('[data-morvisk]').screenshot({ path: screenshotFile });
    check(!(await run.page.isVisible('.morvisk-again')), 'a control to run again while the program runs');
    await run.type(kExample);
    await checkComplete(run, kExample);
    // Run again: from the prompt once more, to a first field of its own.
    await run.page.click('.morvisk-again');
    await run.state('waiting');
    await run.type('<Esc>');
    await run.state('ended');
    check((await run.status()).includes('status 1'), `second run: ${await run.status()}`);
  },

  async cp437_key_and_paste(run) {
    // On a phone's width, where the file's text must not widen the page.
    await run.page.setViewportSize({ width: 320, height: 640 });
    await run.open();
    await run.state('waiting');
    // é as a key; the paste's line break and tab are dropped, so it cannot end the field.
    await run.type('S\u00e9b<Enter>');
    // Text without a keydown, as an input method or an on-screen keyboard gives it,
    // into the field that a tap on the screen focuses.
    await run.page.click('.morvisk-screen');
    check(await run.page.evaluate(() => document.activeElement.className === 'morvisk-keys'),
      'a tap on the screen does not focus the keyboard field');
    await run.cdp.send('Input.insertText', { text: '1\u20ac7' });
    await run.type('<Enter>ab<Enter>');
    await run.state('waiting');
    await run.paste('Nor\r\nw\tay');
    await run.type('<Enter>');
    const rest = 'Jane Doe<Enter><Enter><Enter><Enter>nnnnn';
    await run.type(rest);
    const bytes = await checkComplete(run, 'S\u00e9b<Enter>17<Enter>ab<Enter>Norway<Enter>' + rest);
    check(bytes.includes(Buffer.from([0x53, 0x82, 0x62])), 'é is not 0x82 in the file');
    const width = await run.page.evaluate(() => document.scrollingElement.scrollWidth);
    check(width <= 320, `with the file shown the page is ${width} px wide`);
  },

  async type_ahead_during_the_wipe(run) {
    await run.open();
    // Twenty keys at once while the wipe pauses: as on a PC, the key buffer keeps 15.
    await run.page.evaluate(async () => {
      const root = document.querySelector('[data-morvisk]');
      while (!(root.morvisk && root.morvisk._MorviskKeyDown)) await new Promise(resolve => setTimeout(resolve, 1));
      if (root.dataset.state !== 'running') throw new Error('the wipe is over before the keys');
      for (let i = 0; i < 20; ++i)
        document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', bubbles: true, cancelable: true }));
    });
    const script = '{' + 'x'.repeat(20) + '}';
    const difference = await waitForPicture(run,
      [replayPicture(script, ['--png-time', '5071']), replayPicture(script, ['--png-time', '4950'])]);
    check(difference === '', `not the first field that morvisk-replay shows after ${script}: ${difference}`);
  },

  async escape_in_text_field(run) {
    await run.open();
    await run.state('waiting');
    await run.type('<Esc>');
    await run.state('ended');
    check((await run.status()).includes('status 1'), await run.status());
    check(await run.page.isVisible('.morvisk-again'), 'no control to run again');
    await checkLeftAsReplay(run, '<Esc>');
  },

  async escape_in_yes_no_field(run) {
    await run.open();
    await run.state('waiting');
    const keys = '<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Esc>';
    await run.type(keys);
    await run.state('ended');
    check((await run.status()).includes('status 0'), await run.status());
    check(!(await run.page.isVisible('.morvisk-file')), 'a file is offered');
    await checkLeftAsReplay(run, keys);
  },

  async ctrl_c_and_ctrl_break(run) {
    await run.open();
    for (const key of ['ctrl-c', 'break']) {
      await run.state('waiting');
      await run.type('Sam');
      if (key === 'ctrl-c') await run.page.keyboard.press('Control+c');
      else await run.type('<Break>');
      await run.state('ended');
      check((await run.status()).includes('status 255'), `${key}: ${await run.status()}`);
      await checkLeftAsReplay(run, 'Sam<Break>');
      await run.page.click('.morvisk-again');
    }
  },

  async runtime_error(run) {
    await run.open();
    await run.state('waiting');
    // The file's name taken by a folder: the file cannot be put in place.
    await run.page.evaluate(() => document.querySelector('[data-morvisk]').morvisk.FS.mkdir('/run/ab-app.nfo'));
    await run.type('<Enter><Enter>ab<Enter><Enter><Enter><Enter><Enter><Enter>nnnnn');
    await run.state('ended');
    const status = await run.status();
    check(/^Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\. \(status 5\)$/.test(status), status);
  },

  async reload_mid_run(run) {
    await run.open();
    await run.state('waiting');
    await run.type('Sam');
    await run.page.reload();
    await run.state('waiting');
    await run.type('<Esc>');
    await run.state('ended');
    check((await run.status()).includes('status 1'), await run.status());
  },

  async single_file_from_disk(run) {
    run.url = 'file://' + path.resolve(pageDir, 'morvisk-single.html');
    await run.open();
    await run.state('waiting');
    await run.type(kExample);
    await checkComplete(run, kExample);
  },

  async layout_narrow_and_wide(run) {
    await run.open();
    for (const [width, height] of [[320, 640], [1920, 1080]]) {
      await run.page.setViewportSize({ width, height });
      await run.state('waiting');
      const box = await run.page.evaluate(() => {
        const canvas = document.querySelector('.morvisk canvas');
        const rect = canvas.getBoundingClientRect();
        return { width: rect.width, height: rect.height, rendering: getComputedStyle(canvas).imageRendering,
          scroll: document.scrollingElement.scrollWidth, viewport: innerWidth };
      });
      check(Math.abs(box.width * 3 - box.height * 4) < 2, `${width}: shown ${box.width}x${box.height}, not 4:3`);
      check(box.scroll <= box.viewport, `${width}: the page is ${box.scroll} px wide`);
      check(box.rendering === 'pixelated', `${width}: image-rendering ${box.rendering}`);
      if (width === 1920) check(box.height % 400 === 0, `1920: ${box.height} px high, no whole multiple of 400`);
      else check(box.width >= 280, `320: only ${box.width} px wide`);
    }
  },

  async pictures_match_replay(run) {
    // The pictures that morvisk-replay draws on the same keys: the first field in
    // both halves of the cursor's blink, the closing screen once faded in, and the
    // prompt given back. Each frame the page draws is compared with them.
    const pictures = {
      'first field, cursor shown': replayPicture('', ['--png-time', '5071']),
      'first field, cursor hidden': replayPicture('', ['--png-time', '4950']),
      'closing screen': replayPicture(kExample, ['--png-time', '1295']),
      'prompt given back': replayPicture(kExample, []),
    };
    await run.page.addInitScript(pictures => {
      window.seen = {};
      const wanted = Promise.all(Object.entries(pictures).map(async ([name, url]) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return [name, context.getImageData(0, 0, image.width, image.height).data];
      }));
      wanted.then(list => { window.wanted = list; });
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        for (const [name, data] of window.wanted || []) {
          if (window.seen[name] || data.length !== image.data.length) continue;
          let same = true;
          for (let i = 0; same && i < data.length; ++i) same = data[i] === image.data[i];
          if (same) window.seen[name] = true;
        }
        return put.call(this, image, ...rest);
      };
    }, pictures);
    await run.open();
    await run.page.waitForFunction(() => window.wanted !== undefined, null, { timeout: kWait });
    await run.state('waiting');
    const seen = names => run.page.waitForFunction(names => names.every(name => window.seen[name]), names,
      { timeout: kWait }).catch(async () => {
      const drawn = await run.page.evaluate(() => window.seen);
      throw new Error(`never drawn as morvisk-replay draws it: ${names.filter(name => !drawn[name]).join(', ')}`);
    });
    await seen(['first field, cursor shown', 'first field, cursor hidden']);
    await run.type(kExample);
    await run.state('ended');
    await seen(['closing screen', 'prompt given back']);
  },

  async embedded_in_another_page(run) {
    // A group's own page: its heading and field, the one element and the script.
    await run.page.route('**/group.html', route => route.fulfill({ contentType: 'text/html', body:
      '<!doctype html><link rel="icon" href="data:,"><h1>Apply</h1><input id="site">' +
      '<div data-morvisk data-dots="8"></div><script src="morvisk.js"></script>' }));
    run.url += 'group.html';
    await run.open();
    await run.state('waiting');
    // Keys typed into the site's field are the site's: the program gets none.
    await run.page.click('#site');
    await run.page.keyboard.type('abc');
    check(await run.page.inputValue('#site') === 'abc', 'the page kept keys from the site\'s field');
    // The first field untouched, in either half of the cursor's blink, 640x400.
    const difference = await waitForPicture(run,
      [replayPicture('', ['--png-time', '5071'], '8'), replayPicture('', ['--png-time', '4950'], '8')]);
    check(difference === '', `the first field is not morvisk-replay's 640x400 picture: ${difference}`);
  },

  async fade_frame_is_darker(run) {
    // Keeps each frame since the last black one until the first field waits, so
    // the fade to the form is there, ending in the form at full brightness.
    await run.page.addInitScript(() => {
      window.frames = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        const root = document.querySelector('[data-morvisk]');
        if (root && root.dataset.state === 'waiting') window.framesDone = true;
        if (!window.framesDone) {
          if (image.data.every((value, i) => i % 4 === 3 || value === 0)) window.frames = [];
          else window.frames.push(new Uint8ClampedArray(image.data));
        }
        return put.call(this, image, ...rest);
      };
    });
    await run.open();
    await run.state('waiting');
    const result = await run.page.evaluate(() => {
      const sum = frame => frame.reduce((total, value) => total + value, 0);
      const full = window.frames[window.frames.length - 1];
      const fading = window.frames.filter(frame => sum(frame) < sum(full));
      if (fading.length === 0) return `no frame of the fade among ${window.frames.length}`;
      const middle = fading[Math.floor(fading.length / 2)];
      // Every lit pixel darker, no component of any pixel brighter.
      for (let i = 0; i < full.length; i += 4) {
        for (let c = 0; c < 3; ++c)
          if (middle[i + c] > full[i + c]) return `pixel ${i >> 2} brighter in the fade: ${middle[i + c]} > ${full[i + c]}`;
        const lit = full[i] + full[i + 1] + full[i + 2];
        if (lit > 0 && middle[i] + middle[i + 1] + middle[i + 2] >= lit) return `pixel ${i >> 2} not darker in the fade`;
      }
      return '';
    });
    check(result === '', result);
  },
};

// ---- Main ----

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.port}/`;
const browser = await chromium.launch(kChromiumOptions);
let failed = 0;
async function runScenario(name, scenario) {
  const context = await browser.newContext({ acceptDownloads: true });
  const run = new Run(await context.newPage(), url);
  const started = Date.now();
  try {
    await scenario(run);
    check(run.errors.length === 0, `errors on the console: ${run.errors.join('\n')}`);
    console.log(`ok    ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    ++failed;
    console.log(`FAIL  ${name}: ${error.message}`);
  }
  await context.close();
}
// A few scenarios at a time, each in its own context: nothing in them depends on
// the machine being idle.
const queue = Object.entries(scenarios).filter(([name]) => !only.length || only.includes(name));
await Promise.all(Array.from({ length: 3 }, async () => {
  while (queue.length) await runScenario(...queue.shift());
}));
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
