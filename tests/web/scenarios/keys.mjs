// The host page's keys: the focus, what the form takes and what it leaves to the site, keys typed while
// it loads.
import { kExample, kWait, recordSaid, until, replayPicture, check, waitForPicture } from '../harness.mjs';

export default {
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
    // Arrows and Escape while it loads: kept in order for the program, none of
    // them moving the hidden field's caret or lost, so the Escape ends the run.
    let releaseAgain;
    const heldAgain = new Promise(resolve => { releaseAgain = resolve; });
    await run.page.unroute('**/morvisk-core.wasm');
    await run.page.route('**/morvisk-core.wasm', async route => {
      await heldAgain;
      await route.continue();
    });
    await run.page.reload();
    await run.page.waitForSelector('[data-morvisk][data-state=loading]', { timeout: kWait });
    await run.type('sam');
    for (const key of ['ArrowLeft', 'ArrowLeft', 'x', 'Escape']) await run.page.keyboard.press(key);
    releaseAgain();
    await run.state('ended');
    const status = await run.page.textContent('.morvisk-status');
    check(status.includes('status 1'), `Escape typed while loading: ${status}`);
  },

  async framed_page_leaves_the_host_focus(run) {
    // index.html in another site's sandboxed frame (no downloads, no dialogs),
    // beside the site's autofocused search box: the form takes no focus at load,
    // and the visitor's keys stay the site's. A whole run there: the page says
    // where the file's text is should the download be refused, and "Run again"
    // asks without a dialog.
    await run.site('framing.html', '<!doctype html><link rel="icon" href="data:,"><input id="search" autofocus>' +
      '<iframe src="index.html" width="800" height="600" sandbox="allow-scripts allow-same-origin"></iframe>');
    await run.open();
    const frame = run.page.frames().find(each => each !== run.page.mainFrame());
    await frame.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: kWait });
    await run.page.keyboard.type('abc');
    const focus = await run.page.evaluate(() => ({ id: document.activeElement.id, value: document.getElementById('search').value }));
    check(focus.id === 'search' && focus.value === 'abc', `with the form in a frame the host's search box has ${JSON.stringify(focus)}`);
    await frame.click('.morvisk-screen');
    await run.type(kExample);
    await frame.waitForSelector('[data-morvisk][data-state=ended]', { timeout: kWait });
    check(await frame.isVisible('.morvisk-framed'), 'in a frame the page says nothing of a refused download');
    await frame.click('.morvisk-again');
    await frame.click('.morvisk-again');
    await frame.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: kWait });
  },
};
