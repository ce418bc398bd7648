// Sites that embed it: start-up faults, a strict policy with the site's styles, an owner's own starts
// and stops.
import { kWait, kExample, until, check, checkComplete } from '../harness.mjs';

export default {
  async startup_faults(run) {
    const browser = run.page.context().browser();
    // The program's files missing or refused: plain words, an event, no black box.
    // A part that never comes fails in plain words once it has sent nothing for 20 s.
    for (const [file, status] of [['morvisk-core.wasm', 404], ['morvisk-core.wasm', 500], ['morvisk-core.js', 404],
      ['morvisk-core.wasm', 'never']]) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.route('**/' + file, route => status !== 'never' && route.fulfill({ status, body: 'no' }));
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
      check(shown.text.includes('Morvisk could not be loaded: ' + file) && !/ASSERTIONS|Aborted|\.\./.test(shown.text) &&
        (status !== 'never' || shown.text.includes('did not come within 20 seconds')),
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
      body: '.morvisk { background: #fff; } div, canvas { padding: 20px; max-width: 500px; box-sizing: border-box; } ' +
        'button { display: inline-block; }' }));
    await run.open();
    await run.state('waiting');
    const looks = await run.page.evaluate(() => {
      const root = document.querySelector('[data-morvisk]');
      const screen = root.querySelector('.morvisk-screen').getBoundingClientRect();
      const canvas = root.querySelector('canvas').getBoundingClientRect();
      return { background: getComputedStyle(root).backgroundColor, keys: getComputedStyle(root.querySelector('textarea')).opacity,
        screen: [screen.width, screen.height], canvas: [canvas.width, canvas.height],
        room: root.clientWidth - 40, again: root.querySelector('.morvisk-again').getBoundingClientRect().height > 0 };
    });
    check(looks.background === 'rgb(255, 255, 255)', `the site's background became ${looks.background}`);
    check(looks.keys === '0', `the keys' field shows, opacity ${looks.keys}`);
    check(JSON.stringify(looks.canvas) === JSON.stringify(looks.screen) && looks.screen[0] <= looks.room &&
      looks.screen[0] >= 0.9 * (looks.room - 15), `the screen ${looks.screen}, its canvas ${looks.canvas}, in ${looks.room}`);
    check(!looks.again, 'a control to run again shows while the program runs');
    await run.type(kExample);
    await checkComplete(run, kExample);
  },

  async trusted_types_and_shadow_dom(run) {
    // A site that requires Trusted Types, allowing the policy named morvisk; and
    // a form inside a shadow root, with its looks there too (the note on the
    // screen light on dark, not black on black).
    const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; require-trusted-types-for 'script'; " +
      'trusted-types morvisk';
    await run.site('typed.html', '<!doctype html><div id="host"></div>' +
      '<script src="morvisk.js"></script><script src="shadow.js"></script>', { 'Content-Security-Policy': policy });
    await run.page.route('**/shadow.js', route => route.fulfill({ contentType: 'text/javascript',
      body: "const shadow = document.getElementById('host').attachShadow({ mode: 'open' });" +
        "const element = document.createElement('div'); shadow.appendChild(element); Morvisk.start(element);" }));
    await run.open();
    const looks = await until(run.page, () => {
      const root = document.getElementById('host').shadowRoot.querySelector('.morvisk');
      if (!root || root.dataset.state !== 'waiting') return false;
      const note = root.querySelector('.morvisk-note');
      return { background: getComputedStyle(root).backgroundColor, note: getComputedStyle(note).color, shown: !note.hidden };
    });
    check(looks.background === 'rgb(17, 17, 17)' && looks.note === 'rgb(238, 238, 238)' && looks.shown,
      `in a shadow root under Trusted Types: ${JSON.stringify(looks)}`);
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
    // No dead ends: put back, a removed element runs again as it was started; one
    // started before it is in the page runs once it is; start() after stop()
    // starts a new run with a new controller.
    const controllers = await run.page.evaluate(() => {
      window.old = document.getElementById('b').morvisk;
      document.body.appendChild(document.getElementById('b'));  // moved in one step: the run goes on
      const d = document.createElement('div');
      d.id = 'd';
      Morvisk.start(d);
      document.body.appendChild(d);
      return { moved: document.getElementById('b').morvisk === window.old };
    });
    check(controllers.moved, 'an element moved within the page lost its run');
    await run.page.waitForSelector('#d[data-state=waiting]', { timeout: kWait });
    await run.page.evaluate(() => document.getElementById('d').morvisk.stop());
    await run.page.waitForSelector('#d[data-state=ended]', { timeout: kWait });
    const again = await run.page.evaluate(() => {
      const d = document.getElementById('d');
      const stopped = d.morvisk;
      return Morvisk.start(d) !== stopped;
    });
    check(again, 'start() after stop() gave the stopped controller');
    await run.page.waitForSelector('#d[data-state=waiting]', { timeout: kWait });
    await run.page.evaluate(() => {
      window.putBack = document.getElementById('d');
      window.putBack.remove();
    });
    await until(run.page, () => !window.putBack.morvisk);
    await run.page.evaluate(() => document.body.appendChild(window.putBack));
    await run.page.waitForSelector('#d[data-state=waiting]', { timeout: kWait });
    const back = await run.page.evaluate(() => ({ status: document.querySelector('#d .morvisk-status').textContent,
      controller: Boolean(document.getElementById('d').morvisk) }));
    check(back.controller && !back.status.includes('stopped'), `put back, the element says ${JSON.stringify(back)}`);
  },
};
