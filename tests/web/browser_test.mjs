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

const readSupport = name => fs.readFileSync(new URL('../support/' + name, import.meta.url), 'utf8');
// The example application, as a key script of morvisk-replay: the tests' own
// example, on one line.
const kExample = readSupport('example.keys').replace(/[\r\n]/g, '');

// What a screen reader hears at each key wait of the example, and once the
// file is written, as the page's live region says it: the tests' own, which the
// screen reader's native test reads too.
const kHeardInTheExample = readSupport('example-heard.txt').split('\n').slice(0, -1);
const kClosingWords = readSupport('example-closing.txt').replace(/\n$/, '');

// How far a pixel of the scaled screen may be from the picture's average over its
// area (0 to 255). Measured: the page's scaling 32 to 52 at the three sizes tested,
// nearest-neighbour scaling, where a stroke doubles or is lost, 124 to 148.
const kMostOffAverage = 80;

// An init script: everything the live region says, in order.
function recordSaid() {
  window.said = [];
  new MutationObserver(changes => {
    for (const change of changes)
      for (const node of change.addedNodes)
        if (node.parentElement && node.parentElement.classList.contains('morvisk-said')) window.said.push(node.textContent);
  }).observe(document, { childList: true, subtree: true });
}

// Polls fn(arg) in the page until it returns something true, and returns that.
// Playwright's own waitForFunction evaluates a string in the page when it polls,
// which the page's policy forbids.
async function until(page, fn, arg) {
  const deadline = Date.now() + kWait;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${kWait} ms for ${fn}`);
    await new Promise(resolve => setTimeout(resolve, 5));
  }
}

// Once a page has drawn two frames, by which time it has laid itself out anew.
function afterTwoFrames(page) {
  return page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Whether an accessibility node lies under another.
function isUnder(nodes, node, ancestor) {
  const byId = new Map(nodes.map(each => [each.nodeId, each]));
  for (let at = node; at; at = byId.get(at.parentId)) if (at === ancestor) return true;
  return false;
}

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
      // A site's page of the tests' own has no icon; the browser says so.
      const noIcon = /Failed to load resource/.test(message.text()) && /favicon\.ico$/.test(message.location().url);
      if (message.type() === 'error' && !noIcon) this.errors.push(message.text());
    });
    page.on('pageerror', error => this.errors.push(error.message));
    this.url = url;
  }

  async open() {
    // Every application file the page announces, as the group's site would get it,
    // and the last frame as the program drew it, before the page scales it.
    await this.page.addInitScript(() => {
      window.announced = [];
      document.addEventListener('morvisk-application', event => {
        window.announced.push({ name: event.detail.name, bytes: Array.from(event.detail.bytes) });
      });
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        window.lastPicture = { width: image.width, height: image.height, data: new Uint8ClampedArray(image.data) };
        return put.call(this, image, ...rest);
      };
    });
    await this.page.goto(this.url);
  }

  // A site's own page around the element, served beside the page's files.
  async site(name, body, headers = {}) {
    await this.page.route('**/' + name, route => route.fulfill({ contentType: 'text/html', headers, body }));
    this.url += name;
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

// How the last frame the program drew differs from a picture (a data: URL): ''
// when it is the same.
function canvasDifference(run, picture) {
  return run.page.evaluate(async url => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = window.lastPicture;
    const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const wanted = scratch.getImageData(0, 0, image.width, image.height).data;
    const shown = canvas.data;
    if (wanted.length !== shown.length) return `picture ${canvas.width}x${canvas.height}, replay ${image.width}x${image.height}`;
    for (let i = 0; i < wanted.length; ++i)
      if (wanted[i] !== shown[i]) return `pixel ${(i >> 2) % image.width},${Math.floor((i >> 2) / image.width)} differs`;
    return '';
  }, picture);
}

// Waits until the program has drawn one of the pictures: '' then, else how it differs.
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
  const shown = await run.page.textContent('.morvisk-file-text');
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
    // The closing screen is wiped within a second: where to send the file stays
    // under the download.
    const closing = await run.page.textContent('.morvisk-closing');
    check(closing.includes('into a Zip-File and Upload it to') && closing.includes('or /dcc it to a Vesk member on IRC'),
      `closing screen kept as ${JSON.stringify(closing)}`);
    // Run again: from the prompt once more, to a first field of its own, with the
    // last run's file gone.
    await run.page.click('.morvisk-again');
    await run.state('waiting');
    check(!(await run.page.isVisible('.morvisk-file')), 'the last run\'s file is still offered');
    await run.type('<Esc>');
    await run.state('ended');
    check((await run.status()).includes('status 1'), `second run: ${await run.status()}`);
    check(!(await run.page.isVisible('.morvisk-file')), 'a file offered under "no file written"');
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
      while (!(root.morvisk && root.morvisk.core)) await new Promise(resolve => setTimeout(resolve, 1));
      if (root.dataset.state !== 'running') throw new Error('the wipe is over before the keys');
      const keys = root.querySelector('.morvisk-keys');
      for (let i = 0; i < 20; ++i)
        keys.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', bubbles: true, cancelable: true }));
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
    await run.page.evaluate(() => document.querySelector('[data-morvisk]').morvisk.core.FS.mkdir('/run/ab-app.nfo'));
    await run.type('<Enter><Enter>ab<Enter><Enter><Enter><Enter><Enter><Enter>nnnnn');
    await run.state('ended');
    const status = await run.status();
    check(/^Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\. \(status 5\)$/.test(status), status);
  },

  async reload_mid_run(run) {
    const dialogs = [];
    run.page.on('dialog', dialog => {
      dialogs.push(dialog.type());
      dialog.accept();
    });
    await run.open();
    await run.state('waiting');
    // Answers typed and no file written: leaving asks first.
    await run.type('Sam');
    await run.page.reload();
    check(dialogs.join() === 'beforeunload', `leaving with answers typed asked ${JSON.stringify(dialogs)}`);
    await run.state('waiting');
    await run.type('<Esc>');
    await run.state('ended');
    check((await run.status()).includes('status 1'), await run.status());
    // Nothing to lose once the run is over.
    await run.page.reload();
    await run.state('waiting');
    check(dialogs.length === 1, `leaving an ended run asked ${JSON.stringify(dialogs)}`);
  },

  async single_file_from_disk(run) {
    run.url = 'file://' + path.resolve(pageDir, 'morvisk-single.html');
    await run.open();
    await run.state('waiting');
    await run.type(kExample);
    await checkComplete(run, kExample);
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
    await until(run.page, () => window.wanted !== undefined);
    await run.state('waiting');
    const seen = names => until(run.page, names => names.every(name => window.seen[name]), names).catch(async () => {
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
    await run.site('group.html', '<!doctype html><link rel="icon" href="data:,"><h1>Apply</h1><input id="site">' +
      '<div data-morvisk data-dots="8"></div><script src="morvisk.js"></script>');
    await run.open();
    await run.state('waiting');
    // Nothing focused and keys typed: the form takes none until it has the focus.
    check(await run.page.evaluate(() => document.activeElement === document.body), 'the form took the focus');
    await run.page.keyboard.type('xyz');
    // Keys typed into the site's field are the site's: the program gets none.
    await run.page.click('#site');
    await run.page.keyboard.type('abc');
    check(await run.page.inputValue('#site') === 'abc', 'the page kept keys from the site\'s field');
    // The first field untouched, in either half of the cursor's blink, 640x400.
    const difference = await waitForPicture(run,
      [replayPicture('', ['--png-time', '5071'], '8'), replayPicture('', ['--png-time', '4950'], '8')]);
    check(difference === '', `the first field is not morvisk-replay's 640x400 picture: ${difference}`);
    // A click on the screen gives it the keys.
    await run.page.click('.morvisk-screen');
    await run.type('Sam');
    const typed = await waitForPicture(run,
      [replayPicture('Sam', ['--png-time', '5071'], '8'), replayPicture('Sam', ['--png-time', '4950'], '8')]);
    check(typed === '', `after a click and Sam, not morvisk-replay's picture: ${typed}`);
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

  // ---- Windows of any shape ----

  async window_shapes(run) {
    // Each shape as a visitor's window: the screen within the room it has, a
    // whole multiple of 400 device pixels high where one fits, at 4:3, with the
    // canvas at the device pixels of its box; and a larger room never gets a
    // smaller screen.
    const shapes = [
      // width, height, device pixels per CSS pixel
      [1280, 450, 1], [1280, 600, 1], [1280, 900, 1], [1920, 1080, 1], [844, 390, 1], [390, 844, 1],
      [320, 568, 1], [390, 844, 3], [844, 390, 3],
    ];
    const seen = [];
    for (const ratio of [1, 3]) {
      const context = await run.page.context().browser().newContext({ deviceScaleFactor: ratio });
      const page = await context.newPage();
      await page.goto(run.url);
      await page.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: kWait });
      for (const [width, height] of shapes.filter(shape => shape[2] === ratio)) {
        await page.setViewportSize({ width, height });
        await afterTwoFrames(page);
        const box = await until(page, ([width, height]) => {
          if (innerWidth !== width || innerHeight !== height) return false;
          const root = document.querySelector('[data-morvisk]');
          const screen = root.querySelector('.morvisk-screen').getBoundingClientRect();
          const canvas = root.querySelector('canvas');
          const style = getComputedStyle(root);
          return { width: screen.width, height: screen.height, bottom: screen.bottom,
            roomWidth: root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
            canvas: [canvas.width, canvas.height], scroll: document.scrollingElement.scrollWidth };
        }, [width, height]);
        const name = `${width}x${height} at ${ratio}`;
        check(box.width <= box.roomWidth + 0.01 && box.bottom <= height + 0.01,
          `${name}: the screen ${box.width}x${box.height} (bottom ${box.bottom}) is larger than the room`);
        check(Math.abs(box.width * 3 - box.height * 4) < 4 / ratio, `${name}: shown ${box.width}x${box.height}, not 4:3`);
        const high = Math.round(box.height * ratio);
        check(high < 400 || high % 400 === 0, `${name}: ${high} device pixels high, no whole multiple of 400`);
        check(box.canvas[0] === Math.round(box.width * ratio) && box.canvas[1] === high,
          `${name}: a canvas of ${box.canvas} for a box of ${box.width}x${box.height}`);
        check(box.scroll <= width, `${name}: the page is ${box.scroll} px wide`);
        if (process.env.SHOTS) await page.screenshot({ path: path.join(process.env.SHOTS, `window-${width}x${height}-${ratio}.png`) });
        for (const other of seen.filter(other => other.ratio === ratio)) {
          const larger = width >= other.width && height >= other.height, smaller = width <= other.width && height <= other.height;
          check(!(larger && box.height < other.screen) && !(smaller && box.height > other.screen),
            `${name}: a ${box.height} px screen beside ${other.screen} px at ${other.width}x${other.height}`);
        }
        seen.push({ width, height, ratio, screen: box.height });
      }
      await context.close();
    }
  },

  async picture_scaled_without_doubled_strokes(run) {
    // The canvas beside the program's picture, at an enlargement by whole scan
    // lines, a 4:3 squeeze of 400 lines, and a phone's shrink: every device row of
    // one scan line the same where the lines are whole, and every pixel near the
    // picture's own average over the area it covers, which a nearest-neighbour
    // scaling misses by a whole stroke where one doubles or vanishes.
    await run.open();
    for (const [width, height] of [[1280, 900], [1280, 600], [320, 568]]) {
      await run.page.setViewportSize({ width, height });
      await afterTwoFrames(run.page);
      await run.state('waiting');
      const result = await until(run.page, ([width, height]) => {
        const canvas = document.querySelector('.morvisk canvas');
        const picture = window.lastPicture;
        if (innerWidth !== width || innerHeight !== height || !picture) return false;
        const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const W = canvas.width, H = canvas.height, w = picture.width, h = picture.height;
        // Rows of one scan line alike where each line is a whole number of rows.
        if (H % h === 0) {
          for (let y = 0; y < H; ++y)
            for (let x = 0; x < W * 4; ++x)
              if (shown[y * W * 4 + x] !== shown[(y - y % (H / h)) * W * 4 + x]) return `row ${y} is not its scan line's`;
        }
        // The picture's average over each pixel's area, from running sums.
        const sums = new Float64Array((w + 1) * (h + 1) * 3);
        for (let y = 0; y < h; ++y)
          for (let x = 0; x < w; ++x)
            for (let c = 0; c < 3; ++c)
              sums[((y + 1) * (w + 1) + x + 1) * 3 + c] = picture.data[(y * w + x) * 4 + c] +
                sums[(y * (w + 1) + x + 1) * 3 + c] + sums[((y + 1) * (w + 1) + x) * 3 + c] - sums[(y * (w + 1) + x) * 3 + c];
        const area = (x0, y0, x1, y1, c) => {
          // Sums over a rectangle of fractional edges, by interpolating the running sums.
          const at = (x, y) => {
            const xi = Math.min(Math.floor(x), w - 1), yi = Math.min(Math.floor(y), h - 1), fx = x - xi, fy = y - yi;
            const s = (i, j) => sums[(j * (w + 1) + i) * 3 + c];
            return s(xi, yi) * (1 - fx) * (1 - fy) + s(xi + 1, yi) * fx * (1 - fy) + s(xi, yi + 1) * (1 - fx) * fy +
              s(xi + 1, yi + 1) * fx * fy;
          };
          return (at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0)) / ((x1 - x0) * (y1 - y0));
        };
        let worst = 0, total = 0;
        for (let y = 0; y < H; ++y)
          for (let x = 0; x < W; ++x)
            for (let c = 0; c < 3; ++c) {
              const off = Math.abs(shown[(y * W + x) * 4 + c] -
                area(x * w / W, y * h / H, (x + 1) * w / W, (y + 1) * h / H, c));
              worst = Math.max(worst, off);
              total += off;
            }
        return { worst, mean: total / (W * H * 3), size: [W, H] };
      }, [width, height]);
      check(typeof result === 'object', `${width}x${height}: ${result}`);
      if (process.env.SHOTS) console.log(`      ${width}x${height}: ${JSON.stringify(result)}`);
      check(result.worst <= kMostOffAverage, `${width}x${height}: a pixel ${result.worst.toFixed(0)} off the ` +
        `picture's average over it (${result.size}); a stroke doubled or vanished`);
    }
  },

  async sidebar_beside_the_form(run) {
    // A site's floated sidebar with a field of its own, beside the element: the
    // element keeps clear of it and holds everything it draws.
    await run.site('sidebar.html', '<!doctype html><link rel="icon" href="data:,"><style>aside { float: left; ' +
      'width: 240px; height: 600px; background: #ddd; } body { margin: 0; }</style><aside><input id="side"></aside>' +
      '<div data-morvisk></div><script src="morvisk.js"></script>');
    await run.page.setViewportSize({ width: 1024, height: 700 });
    await run.open();
    await run.state('waiting');
    if (process.env.SHOTS) await run.page.screenshot({ path: path.join(process.env.SHOTS, 'sidebar-1024x700.png') });
    const outside = await run.page.evaluate(() => {
      const root = document.querySelector('[data-morvisk]').getBoundingClientRect();
      const aside = document.querySelector('aside').getBoundingClientRect();
      if (root.left < aside.right) return `the element starts at ${root.left}, under the sidebar to ${aside.right}`;
      for (const element of document.querySelectorAll('[data-morvisk] *')) {
        const box = element.getBoundingClientRect();
        if (box.width && (box.left < root.left - 0.5 || box.right > root.right + 0.5 || box.top < root.top - 0.5 ||
          box.bottom > root.bottom + 0.5)) return `${element.className || element.tagName} leaves the element`;
      }
      return '';
    });
    check(outside === '', outside);
    await run.page.click('#side');
    check(await run.page.evaluate(() => document.activeElement.id === 'side'), 'a click on the sidebar\'s field missed it');
  },

  // ---- The host page's keys ----

  async focus_and_keys(run) {
    // A site's page around the form: its words, a field before and a link after.
    await run.site('site.html', '<!doctype html><link rel="icon" href="data:,"><p id="words">Words of the site to copy.</p>' +
      '<input id="before"><div data-morvisk></div><a id="after" href="#after">after</a>' +
      '<div style="height: 3000px"></div><script src="morvisk.js"></script>');
    await run.page.addInitScript(() => {
      document.addEventListener('copy', () => { window.copied = String(getSelection()); });
    });
    await run.open();
    await run.state('waiting');
    // On the element itself, whose events reach the document no more once it is taken out.
    await run.page.evaluate(() => {
      window.ends = [];
      document.querySelector('[data-morvisk]').addEventListener('morvisk-end', event => window.ends.push(event.detail.status));
    });
    // Every key the program takes, counted where the page hands it over.
    await run.page.evaluate(() => {
      const core = document.querySelector('[data-morvisk]').morvisk.core;
      window.taken = 0;
      // Emscripten puts each export in place at its first call: make that call,
      // on an empty key name and text, before wrapping them.
      core.stringToUTF8('', core._MorviskTextBuffer(), 1);
      core._MorviskKeyDown(0);
      core._MorviskTypeText();
      const keyDown = core._MorviskKeyDown, typeText = core._MorviskTypeText;
      core._MorviskKeyDown = modifiers => {
        const taken = keyDown(modifiers);
        if (taken) ++window.taken;
        return taken;
      };
      core._MorviskTypeText = () => { ++window.taken; typeText(); };
    });
    const focused = () => run.page.evaluate(() => {
      const element = document.activeElement;
      return element === document.body ? 'body' : element.id || element.className;
    });
    const states = {
      body: () => run.page.evaluate(() => document.activeElement.blur()),
      screen: () => run.page.click('.morvisk-screen'),
      'host input': () => run.page.focus('#before'),
      removed: () => run.page.evaluate(() => {
        const root = document.querySelector('[data-morvisk]');
        if (root) root.remove();
        document.activeElement.blur();
      }),
    };
    const cdp = await run.page.context().newCDPSession(run.page);
    const keys = {
      Tab: () => run.page.keyboard.press('Tab'),
      'Shift-Tab': () => run.page.keyboard.press('Shift+Tab'),
      Space: () => run.page.keyboard.press(' '),
      PageDown: () => run.page.keyboard.press('PageDown'),
      ArrowDown: () => run.page.keyboard.press('ArrowDown'),
      'Ctrl-C with a selection': async () => {
        await run.page.evaluate(() => {
          const range = document.createRange();
          range.selectNodeContents(document.getElementById('words'));
          getSelection().removeAllRanges();
          getSelection().addRange(range);
          window.copied = null;
        });
        await run.page.keyboard.press('Control+c');
      },
      'IME text': () => cdp.send('Input.insertText', { text: '\u00fc' }),
      'Option+L': async () => {
        for (const type of ['keyDown', 'keyUp'])
          await cdp.send('Input.dispatchKeyEvent', { type, key: '@', code: 'KeyL', modifiers: 1, text: type === 'keyDown' ? '@' : '' });
      },
    };
    // Where the focus goes from each state, for the keys that move it. From no
    // focus, the browser goes on from where the focus last was.
    const movesTo = {
      body: { Tab: ['before', 'after'] }, screen: { Tab: ['after'], 'Shift-Tab': ['before'] },
      'host input': { Tab: ['morvisk-keys'] }, removed: { Tab: ['before', 'after'] },
    };
    for (const [state, enter] of Object.entries(states)) {
      await enter();
      if (state !== 'removed') {
        const note = await run.page.evaluate(() => document.querySelector('.morvisk-note').hidden);
        check(note === (state === 'screen'), `${state}: the screen's note on the focus is ${note ? 'hidden' : 'shown'}`);
      } else {
        await until(run.page, () => window.ends.length === 1);
        check((await run.page.evaluate(() => window.ends[0])) === null, 'the run of a removed element did not end as stopped');
      }
      for (const [name, press] of Object.entries(keys)) {
        await enter();
        const before = await run.page.evaluate(() => window.taken);
        await press();
        const taken = (await run.page.evaluate(() => window.taken)) - before;
        const wanted = state === 'screen' && !['Tab', 'Shift-Tab', 'Ctrl-C with a selection'].includes(name);
        check((taken > 0) === wanted, `${state}, ${name}: the form took ${taken} keys`);
        if (movesTo[state][name]) {
          const now = await focused();
          check(movesTo[state][name].includes(now), `${state}, ${name}: the focus went to ${now}`);
        }
        if (name === 'Ctrl-C with a selection') {
          const copied = await run.page.evaluate(() => window.copied);
          check(copied === 'Words of the site to copy.', `${state}: Ctrl-C copied ${JSON.stringify(copied)}`);
          const ended = await run.page.evaluate(() => window.ends.length);
          check(ended === (state === 'removed' ? 1 : 0), `${state}: Ctrl-C with a selection ended the run`);
          await run.page.evaluate(() => getSelection().removeAllRanges());
        }
      }
    }
  },

  async keys_while_loading(run) {
    // The program slow to come: the screen says so, and keys typed meanwhile
    // reach it once it runs, as a PC's key buffer keeps them while a program loads.
    let release;
    const held = new Promise(resolve => { release = resolve; });
    await run.page.route('**/morvisk-core.wasm', async route => {
      await held;
      await route.continue();
    });
    await run.page.addInitScript(recordSaid);
    await run.open();
    await run.page.waitForSelector('[data-morvisk][data-state=loading]', { timeout: kWait });
    const note = await run.page.textContent('.morvisk-note');
    check(note.includes('Loading'), `while loading the screen says ${JSON.stringify(note)}`);
    await run.type('Sam');
    release();
    await run.state('waiting');
    await until(run.page, () => window.said.length > 0);
    const said = await run.page.evaluate(() => window.said);
    check(said[0] === 'Handle: 21 characters, holds Sam', `at the first field: ${JSON.stringify(said)}`);
  },

  // ---- Screen readers ----

  async screen_reader_hears_the_example(run) {
    await run.page.addInitScript(recordSaid);
    await run.open();
    await run.state('waiting');
    const cdp = await run.page.context().newCDPSession(run.page);
    const tree = async () => (await cdp.send('Accessibility.getFullAXTree')).nodes;
    const nodes = await tree();
    const textbox = nodes.find(node => node.role && node.role.value === 'textbox');
    check(textbox && textbox.name.value === 'Application form' && textbox.description &&
      textbox.description.value.includes('Tab and Shift-Tab leave it'),
      `the keys' field is ${JSON.stringify(textbox && [textbox.name, textbox.description])}`);
    // Each key of the example, one at a time, and what is said once it is taken.
    const keys = [...kExample.matchAll(/<([^>]+)>|./g)].map(match => match[0]);
    for (let i = 0; i < keys.length; ++i) {
      await run.type(keys[i]);
      if (i + 1 < keys.length) await until(run.page, count => window.said.length >= count, i + 2);
    }
    await run.state('ended');
    const said = await run.page.evaluate(() => window.said);
    const heard = [...kHeardInTheExample, kClosingWords];
    check(JSON.stringify(said) === JSON.stringify(heard), `said ${JSON.stringify(said)}\nnot ${JSON.stringify(heard)}`);
    // The live region, the end and the screen's text as the accessibility tree has them.
    const after = await tree();
    const text = role => after.filter(node => node.role && node.role.value === role)
      .map(node => after.filter(child => child.role && child.role.value === 'StaticText' && isUnder(after, child, node))
        .map(child => child.name.value).join('\n')).join('\n');
    check(text('log').endsWith(kClosingWords), `the live region ends ${JSON.stringify(text('log').slice(-200))}`);
    check(text('status').includes('The application is complete'), `the status: ${text('status')}`);
    check(text('document').includes('C:\\>morvisk'), `the screen's text at the end: ${JSON.stringify(text('document'))}`);
  },

  // ---- Sites that embed it ----

  async startup_faults(run) {
    const browser = run.page.context().browser();
    // The program's files missing or refused: plain words, an event, no black box.
    for (const [file, status] of [['morvisk-core.wasm', 404], ['morvisk-core.wasm', 500], ['morvisk-core.js', 404]]) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.route('**/' + file, route => route.fulfill({ status, body: 'no' }));
      await page.addInitScript(() => {
        document.addEventListener('morvisk-error', event => { window.failed = event.detail.message; });
      });
      const errors = [];
      page.on('console', message => message.type() === 'error' && !/Failed to load resource/.test(message.text()) &&
        errors.push(message.text()));
      await page.goto(run.url);
      await page.waitForSelector('[data-morvisk][data-state=failed]', { timeout: kWait });
      const shown = await page.evaluate(() => ({ text: document.body.innerText, failed: window.failed,
        note: document.querySelector('.morvisk-note').textContent }));
      const name = `${file} ${status}`;
      check(shown.failed && shown.failed.includes(file), `${name}: morvisk-error said ${JSON.stringify(shown.failed)}`);
      check(shown.text.includes('Morvisk could not be loaded: ' + file) && !/ASSERTIONS|Aborted/.test(shown.text),
        `${name}: the page says ${JSON.stringify(shown.text)}`);
      check(shown.note.includes('could not be loaded'), `${name}: the screen says ${JSON.stringify(shown.note)}`);
      check(errors.length === 0, `${name}: errors on the console: ${errors.join('\n')}`);
      await context.close();
    }
    // JavaScript off: the page says what it needs.
    {
      const context = await browser.newContext({ javaScriptEnabled: false });
      const page = await context.newPage();
      await page.goto(run.url);
      const text = await page.innerText('body');
      check(/needs JavaScript/.test(text), `JavaScript off, the page says ${JSON.stringify(text)}`);
      await context.close();
    }
  },

  async strict_policy_and_site_styles(run) {
    // A site under a strict policy, with a stylesheet of its own that sets the
    // element's background: the whole example runs, no violation is reported
    // (each is an error on the console) and the site's rule wins.
    const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
    await run.site('strict.html', '<!doctype html><link rel="stylesheet" href="strict.css"><h1>Apply</h1>' +
      '<div data-morvisk data-autofocus></div><script src="morvisk.js"></script>', { 'Content-Security-Policy': policy });
    await run.page.route('**/strict.css', route => route.fulfill({ contentType: 'text/css',
      body: '.morvisk { background: #fff; }' }));
    await run.open();
    await run.state('waiting');
    const looks = await run.page.evaluate(() => {
      const root = document.querySelector('[data-morvisk]');
      const screen = root.querySelector('.morvisk-screen').getBoundingClientRect();
      const canvas = root.querySelector('canvas').getBoundingClientRect();
      return { background: getComputedStyle(root).backgroundColor, keys: getComputedStyle(root.querySelector('textarea')).opacity,
        screen: [screen.width, screen.height], canvas: [canvas.width, canvas.height], room: root.clientWidth };
    });
    check(looks.background === 'rgb(255, 255, 255)', `the site's background became ${looks.background}`);
    check(looks.keys === '0', `the keys' field shows, opacity ${looks.keys}`);
    check(JSON.stringify(looks.canvas) === JSON.stringify(looks.screen) && looks.screen[0] <= looks.room &&
      looks.screen[1] % 400 === 0, `the screen ${looks.screen}, its canvas ${looks.canvas}, in ${looks.room}`);
    await run.type(kExample);
    await checkComplete(run, kExample);
  },

  async owner_starts_and_stops(run) {
    // A site that adds its forms after load: two of them, one at 640x400, from
    // one fetch and one compilation of the program; then each way a run ends.
    await run.site('owner.html', '<!doctype html><link rel="icon" href="data:,"><script src="morvisk.js"></script>');
    let fetched = 0;
    run.page.on('request', request => request.url().endsWith('morvisk-core.wasm') && ++fetched);
    await run.page.addInitScript(() => {
      window.compiled = 0;
      for (const name of ['compile', 'compileStreaming', 'instantiateStreaming']) {
        const original = WebAssembly[name];
        WebAssembly[name] = (...args) => { ++window.compiled; return original(...args); };
      }
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = (what, ...rest) => {
        if (!(what instanceof WebAssembly.Module)) ++window.compiled;
        return instantiate(what, ...rest);
      };
      window.widths = new Set();
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        window.widths.add(image.width);
        return put.call(this, image, ...rest);
      };
    });
    await run.open();
    await run.page.evaluate(() => {
      window.ends = {};
      for (const id of ['a', 'b']) {
        const element = document.createElement('div');
        element.id = id;
        element.addEventListener('morvisk-end', event => { window.ends[id] = event.detail.status; });
        document.body.appendChild(element);
      }
      Morvisk.start(document.getElementById('a'), { dots: 8 });
      Morvisk.start(document.getElementById('b'));
    });
    for (const id of ['a', 'b']) await run.page.waitForSelector(`#${id}[data-state=waiting]`, { timeout: kWait });
    const compiled = await run.page.evaluate(() => window.compiled);
    check(fetched === 1 && compiled === 1, `two forms fetched the program ${fetched} times, compiled it ${compiled} times`);
    const widths = await run.page.evaluate(() => [...window.widths].sort());
    check(JSON.stringify(widths) === '[640,720]', `pictures ${widths} wide`);
    // stop(): the run ends as stopped, and may run again.
    await run.page.evaluate(() => document.getElementById('b').morvisk.stop());
    await run.page.waitForSelector('#b[data-state=ended]', { timeout: kWait });
    check(await run.page.evaluate(() => window.ends.b === null), 'stop() did not end the run as stopped');
    check((await run.page.textContent('#b .morvisk-status')).includes('stopped'), 'the status does not say stopped');
    await run.page.click('#b .morvisk-again');
    await run.page.waitForSelector('#b[data-state=waiting]', { timeout: kWait });
    // Taken out of the page: the run ends, at a key wait, and in a pause of its
    // wipe when taken out as soon as it started.
    await run.page.evaluate(() => {
      document.getElementById('a').remove();
      const element = document.createElement('div');
      element.addEventListener('morvisk-end', event => { window.ends.c = event.detail.status; });
      document.body.appendChild(element);
      Morvisk.start(element);
      element.remove();
    });
    await until(run.page, () => 'a' in window.ends && 'c' in window.ends);
    const ends = await run.page.evaluate(() => window.ends);
    check(ends.a === null && ends.c === null, `removed elements' runs ended ${JSON.stringify(ends)}, not as stopped`);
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
