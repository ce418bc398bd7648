// What the browser tests share: the page driven as a visitor drives it, the
// example's keys, and morvisk-replay as the oracle for files and pictures.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Set by browser_test.mjs from its command line before any scenario runs.
export const options = { pageDir: '', replay: '', screenshotFile: null };

export const kWait = 60000;  // a loaded machine is slow; nothing here waits for a fixed time

export const readSupport = name => fs.readFileSync(new URL('../support/' + name, import.meta.url), 'utf8');
// The example application, as a key script of morvisk-replay: the tests' own
// example, on one line.
export const kExample = readSupport('example.keys').replace(/[\r\n]/g, '');



// An init script: everything the live region says, in order.
export function recordSaid() {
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
export async function until(page, fn, arg) {
  const deadline = Date.now() + kWait;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${kWait} ms for ${fn}`);
    await new Promise(resolve => setTimeout(resolve, 5));
  }
}

// Once a page has drawn two frames, by which time it has laid itself out anew.
export function afterTwoFrames(page) {
  return page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// What morvisk-replay leaves after a key script: the file it wrote, and the dump.
export function replayRun(script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvisk-web-'));
  const result = spawnSync(options.replay, ['--dir', dir, '--dump', path.join(dir, '.dump'), '-'], { input: script });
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
export function replayPicture(script, extra, dots = '9') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvisk-web-'));
  fs.writeFileSync(path.join(dir, '.screen'), promptScreen());
  const png = path.join(dir, '.png');
  spawnSync(options.replay, ['--dir', dir, '--screen', path.join(dir, '.screen'), '--png', png, '--png-dots', dots,
    ...extra, '-'], { input: script });
  const url = 'data:image/png;base64,' + fs.readFileSync(png).toString('base64');
  fs.rmSync(dir, { recursive: true });
  return url;
}

export class Run {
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
      // The screen's pixels as shown: its canvas, with the cursor's small canvas over it.
      window.shownScreen = () => {
        const [canvas, cursor] = document.querySelectorAll('.morvisk canvas');
        const shown = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d');
        shown.drawImage(canvas, 0, 0);
        if (getComputedStyle(cursor).display !== 'none') {
          const box = cursor.getBoundingClientRect(), screen = canvas.getBoundingClientRect();
          const scale = canvas.width / screen.width;
          shown.drawImage(cursor, Math.round((box.left - screen.left) * scale), Math.round((box.top - screen.top) * scale));
        }
        return shown.getImageData(0, 0, canvas.width, canvas.height).data;
      };
    });
    await this.page.goto(this.url);
  }

  // A site's own page around the element, served beside the page's files.
  async site(name, body, headers = {}) {
    await this.page.route('**/' + name, route => route.fulfill({ contentType: 'text/html', headers, body }));
    this.url += name;
  }

  // Every dialog the page opens, by type, each accepted or refused.
  dialogs(accept) {
    const types = [];
    this.page.on('dialog', dialog => {
      types.push(dialog.type());
      accept ? dialog.accept() : dialog.dismiss();
    });
    return types;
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

export function check(condition, message) {
  if (!condition) throw new Error(message);
}
export function sameBytes(a, b) {
  return Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
}
export function show(bytes) {
  return JSON.stringify(Buffer.from(bytes).toString('latin1'));
}

// How the last frame the program drew differs from a picture (a data: URL): ''
// when it is the same.
export function canvasDifference(run, picture) {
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
export async function waitForPicture(run, pictures) {
  const deadline = Date.now() + kWait;
  for (;;) {
    const differences = [];
    for (const picture of pictures) differences.push(await canvasDifference(run, picture));
    if (differences.includes('') || Date.now() > deadline) return differences.includes('') ? '' : differences[0];
  }
}

// The screen as the run left it is the picture morvisk-replay draws after the same keys.
export async function checkLeftAsReplay(run, script) {
  const difference = await canvasDifference(run, replayPicture(script, []));
  check(difference === '', `the screen as left is not morvisk-replay's: ${difference}`);
}

// A complete run ends with the file offered, announced and shown, and the prompt back.
export async function checkComplete(run, script) {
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
  // The file's text as the visitor sees it: its lines, each byte one glyph, no
  // glyph left of the CR LF that ends each line (♪ for 13, ◙ for 10).
  const shown = await run.page.innerText('.morvisk-file-text');
  const lines = Buffer.from(expected.files[name]).toString('latin1').split('\r\n');
  const seen = shown.replace(/\n$/, '').split('\n');
  const same = (line, i) => [...line].length === [...(seen[i] || '')].length &&
    [...line].every((character, at) => character >= '\x80' || [...seen[i]][at] === character);
  check(seen.length === lines.length - 1 && lines.slice(0, -1).every(same) && !/[\u266a\u25d9]/.test(shown),
    `the file shown as ${JSON.stringify(shown)}\nnot its lines ${JSON.stringify(lines)}`);
  check((await run.status()).includes('complete'), `status line: ${await run.status()}`);
  check(!(await run.page.isVisible('.morvisk-framed')), 'on its own page the form speaks of a frame');
  return file.bytes;
}