// Morvisk in a web page. A page needs this script and an element for it:
//   <div data-morvisk></div> <script src="morvisk.js"></script>
// The program runs in the element, from a DOS prompt back to it. The program
// draws every frame itself (in WebAssembly); this script only puts the frames on
// a canvas, passes keys to the program, gives screen readers the screen's text
// and hands over the application file.
//
// The page is a guest: the form takes keys only while it has the focus (a click
// or a tap on the screen, Tab to it, or data-autofocus at load); Tab and
// Shift-Tab leave it. It needs no inline script or style: under a strict
// Content-Security-Policy it asks for script-src 'self' 'wasm-unsafe-eval'.
//
// Elements with data-morvisk start at load; Morvisk.start(element, options)
// starts one added later, with options over the element's attributes:
//   dots: 8 or 9       (data-dots)        the 640x400 or the 720x400 picture
//   autofocus: bool    (data-autofocus)   take the focus at once
// It returns the element's controller (also element.morvisk): stop() ends the
// run. An element taken out of the page ends its run. Events on the element,
// which bubble:
//   morvisk-application  detail {name, bytes}: the program has written its file
//   morvisk-end          detail {status, report}: the run has ended (status null
//                        when stopped)
//   morvisk-error        detail {message}: the program could not be loaded
// The element's data-state is loading, running, waiting (for a key), ended or failed.
(function () {
  'use strict';
  const here = document.currentScript && document.currentScript.src;
  // The single-file page carries the program, wasm and all, ahead of this script.
  const carried = window.MorviskCore;

  // Looks alone, at no specificity, so that a site's own rules win; what the
  // screen needs to work is set on its elements, which no policy blocks.
  const looks = `
:where(.morvisk) { display: flow-root; box-sizing: border-box; max-width: 100%; padding: 8px;
  background: #111; color: #bbb; font: 14px/1.4 system-ui, sans-serif; }
:where(.morvisk-screen) { margin: 0 auto; }
:where(.morvisk-screen:focus-within) { outline: 2px solid #7cf; outline-offset: 2px; }
:where(.morvisk-note) { background: rgba(0, 0, 0, 0.8); color: #eee; padding: 0.1em 0.6em; line-height: 1.3; }
:where(.morvisk-status, .morvisk-hint, .morvisk-licence, .morvisk-file) { max-width: 720px;
  margin: 0.5em auto; text-align: center; }
:where(.morvisk-hint, .morvisk-licence) { font-size: 12px; color: #999; }
:where(.morvisk-again) { display: block; margin: 0.5em auto; font: inherit; }
:where(.morvisk-file pre) { background: #000; color: #ccc; padding: 8px; overflow: auto;
  font: 13px/1.25 monospace; text-align: left; }
:where(.morvisk a) { color: #7cf; }
:where(.morvisk [hidden]) { display: none; }`;

  function addLooks() {
    if (addLooks.done) return;
    addLooks.done = true;
    try {
      const sheet = new CSSStyleSheet();
      sheet.replaceSync(looks);
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    } catch (error) {
      const style = document.createElement('style');
      style.textContent = looks;
      document.head.appendChild(style);
    }
  }

  // The program, fetched and compiled once for every form on the page.
  let loaded = null;
  function loadCore() {
    if (loaded) return loaded;
    const base = here || document.baseURI;
    const fetched = name => fetch(new URL(name, base)).then(response => {
      if (!response.ok) throw new Error(name + ' answered ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }, () => { throw new Error(name + ' could not be fetched'); });
    loaded = carried ? Promise.resolve({ factory: carried }) : Promise.all([
      new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = new URL('morvisk-core.js', base).href;
        script.onload = () => window.MorviskCore ? resolve(window.MorviskCore) : reject(new Error('morvisk-core.js is no program'));
        script.onerror = () => reject(new Error('morvisk-core.js could not be fetched'));
        document.head.appendChild(script);
      }),
      fetched('morvisk-core.wasm').then(bytes => WebAssembly.compile(bytes)),
    ]).then(([factory, wasm]) => ({ factory, wasm }));
    return loaded;
  }

  function describe(status, report, fileName) {
    if (status === null) return 'The run was stopped; no file written.';
    if (status === 0 && fileName) return 'The application is complete: ' + fileName + ' is below.';
    if (status === 0 || status === 1) return 'Escape: the program ended with status ' + status + ', no file written.';
    if (status === 255) return 'Ctrl-Break: the program stopped with status 255, no file written.';
    return (report.trim() || 'The program ended') + ' (status ' + status + ')';
  }

  function make(tag, className, parent, attributes) {
    const element = document.createElement(tag);
    element.className = className;
    for (const [name, value] of Object.entries(attributes || {})) element.setAttribute(name, value);
    if (parent) parent.appendChild(element);
    return element;
  }
  // Out of sight, still read by screen readers.
  const unseen = { position: 'absolute', width: '1px', height: '1px', overflow: 'hidden',
    clipPath: 'inset(50%)', whiteSpace: 'pre' };

  // The running forms, to end each one whose element leaves the page.
  const running = new Set();
  let watcher = null;

  function start(root, options) {
    if (root.morvisk) return root.morvisk;
    options = options || {};
    const dots = String(options.dots || root.dataset.dots || 9);
    const autofocus = options.autofocus !== undefined ? options.autofocus : root.hasAttribute('data-autofocus');
    addLooks();
    root.classList.add('morvisk');
    root.replaceChildren();
    const screen = make('div', 'morvisk-screen', root);
    const canvas = make('canvas', '', screen, { 'aria-hidden': 'true' });
    const keys = make('textarea', 'morvisk-keys', screen, { 'aria-label': 'Application form',
      autocomplete: 'off', autocorrect: 'off', autocapitalize: 'off', spellcheck: 'false' });
    const note = make('div', 'morvisk-note', screen, { 'aria-hidden': 'true' });
    const textView = make('div', 'morvisk-text', root, { role: 'document', 'aria-label': 'Screen' });
    const said = make('div', 'morvisk-said', root, { role: 'log', 'aria-live': 'polite' });
    const status = make('p', 'morvisk-status', root, { role: 'status' });
    const hint = make('p', 'morvisk-hint', root);
    const again = make('button', 'morvisk-again', root, { type: 'button', hidden: '' });
    const fileBox = make('div', 'morvisk-file', root, { hidden: '' });
    const download = make('a', 'morvisk-download', fileBox);
    const closing = make('pre', 'morvisk-closing', fileBox, { 'aria-label': 'What the closing screen said' });
    const fileText = make('pre', 'morvisk-file-text', fileBox, { 'aria-label': 'The application file' });
    const notice = make('p', 'morvisk-licence', root);
    again.textContent = 'Run again';
    hint.id = 'morvisk-hint-' + Math.random().toString(36).slice(2);
    hint.textContent = 'The form takes keys while it has the focus: click it, or Tab to it. ' +
      'Tab and Shift-Tab leave it; Ctrl-I types a Tab.';
    keys.setAttribute('aria-describedby', hint.id);
    Object.assign(screen.style, { position: 'relative', overflow: 'hidden' });
    Object.assign(canvas.style, { display: 'block', width: '100%', height: '100%', background: '#000' });
    Object.assign(keys.style, { position: 'absolute', left: 0, top: 0, width: '100%', height: '100%',
      margin: 0, padding: 0, border: 0, opacity: 0, resize: 'none', background: 'transparent',
      color: 'transparent', caretColor: 'transparent', outline: 'none', fontSize: '16px', overflow: 'hidden' });
    // In the rows below the form's last field, the screen's 24th and 25th.
    Object.assign(note.style, { position: 'absolute', left: '50%', bottom: '1%', transform: 'translateX(-50%)',
      pointerEvents: 'none', whiteSpace: 'nowrap', maxWidth: '90%', overflow: 'hidden' });
    Object.assign(textView.style, unseen);
    Object.assign(said.style, unseen);

    const context = canvas.getContext('2d');
    // The frames as the program draws them, 720x400 or 640x400.
    const picture = document.createElement('canvas');
    const pictureContext = picture.getContext('2d');
    const enlarged = document.createElement('canvas');
    const enlargedContext = enlarged.getContext('2d');
    let image = null;
    let core = null;
    let state = 'loading';
    let fileName = '';
    let typed = false;  // answers typed in this run and not yet in a file
    let stopped = false;
    const gone = new AbortController();
    const controller = { element: root, stop, core: null };
    root.morvisk = controller;

    function setState(value) {
      state = value;
      root.dataset.state = value;
      showNote();
    }
    function showNote() {
      const focused = document.activeElement === keys;
      note.textContent = state === 'loading' ? 'Loading\u2026' :
        state === 'failed' ? 'Morvisk could not be loaded' :
        state !== 'ended' && !focused ? 'Click here, or Tab to it, to type' : '';
      note.hidden = !note.textContent;
    }

    // The screen takes the room there is: the element's width, the window's
    // height (less what an on-screen keyboard covers), at 4:3 as a VGA's monitor
    // shows it. Where a whole multiple of its 400 scan lines fits, that many
    // device pixels high, every scan line the same whole number of rows; below
    // 400, as high as fits. So a larger room never gets a smaller screen.
    function fit() {
      const style = getComputedStyle(root);
      const width = root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const height = (window.visualViewport ? visualViewport.height : innerHeight) -
        parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
      const ratio = window.devicePixelRatio || 1;
      const room = Math.floor(Math.max(0, Math.min(width * 3 / 4, height)) * ratio);
      const high = room >= 400 ? room - room % 400 : room;
      const wide = Math.floor(high * 4 / 3);
      screen.style.width = wide / ratio + 'px';
      screen.style.height = high / ratio + 'px';
      note.style.fontSize = Math.max(9, high / ratio / 30) + 'px';
      if (canvas.width !== wide || canvas.height !== high) {
        canvas.width = wide;
        canvas.height = high;
        paint();
      }
    }

    // The picture onto the canvas at its device pixels: by whole factors with
    // every pixel a crisp block; otherwise first enlarged by whole factors to
    // just above the canvas, then smoothed down, so that no stroke doubles or
    // vanishes as it would in a fractional nearest-neighbour scaling.
    function paint() {
      const wide = canvas.width, high = canvas.height;
      if (!image || !wide || !high) return;
      const across = Math.max(1, Math.ceil(wide / picture.width)), down = Math.max(1, Math.ceil(high / picture.height));
      let from = picture;
      if (across > 1 || down > 1) {
        if (enlarged.width !== picture.width * across || enlarged.height !== picture.height * down) {
          enlarged.width = picture.width * across;
          enlarged.height = picture.height * down;
        }
        enlargedContext.imageSmoothingEnabled = false;
        enlargedContext.drawImage(picture, 0, 0, enlarged.width, enlarged.height);
        from = enlarged;
      }
      context.imageSmoothingEnabled = from.width !== wide || from.height !== high;
      context.imageSmoothingQuality = 'medium';
      context.drawImage(from, 0, 0, wide, high);
    }

    function frame(pixels, width, height) {
      if (picture.width !== width || picture.height !== height || !image) {
        picture.width = width;
        picture.height = height;
        image = pictureContext.createImageData(width, height);
      }
      image.data.set(pixels);
      pictureContext.putImageData(image, 0, 0);
      paint();
    }

    // The text view and the live region change after the frame that shows the
    // key is out, so that a key's echo on the screen never waits for them.
    const words = [];
    let screenText = null;
    function flushText() {
      if (screenText !== null && textView.textContent !== screenText) textView.textContent = screenText;
      screenText = null;
      for (const text of words.splice(0)) make('div', '', said).textContent = text;
      while (said.childElementCount > 8) said.firstElementChild.remove();
    }
    function announce(text, screen) {
      if (!text && screen === undefined) return;
      if (text) words.push(text);
      if (screen !== undefined) screenText = screen;
      setTimeout(flushText, 0);
    }

    function wake() {
      if (core.morviskWake) core.morviskWake();
    }
    function pass(text) {
      core.stringToUTF8(text, core._MorviskTextBuffer(), core._MorviskTextBufferSize());
    }
    function keyDown(key, modifiers) {
      pass(key);
      const taken = core._MorviskKeyDown(modifiers) !== 0;
      if (taken) {
        typed = true;
        wake();
      }
      return taken;
    }
    function typeText(text) {
      pass(text);
      core._MorviskTypeText();
      typed = true;
      wake();
    }
    // A selection elsewhere on the page is the visitor's to copy, even with the
    // form focused; with none, Ctrl-C is the PC's Ctrl-Break.
    function copying(event) {
      const selection = document.getSelection();
      return (event.ctrlKey || event.metaKey) && (event.key === 'c' || event.key === 'C') && selection &&
        !selection.isCollapsed && String(selection) !== '' && !screen.contains(selection.anchorNode);
    }
    const listen = (target, type, handler) => target.addEventListener(type, handler, { signal: gone.signal });
    listen(keys, 'keydown', event => {
      if (!core || event.isComposing || event.keyCode === 229 || copying(event)) return;
      const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.metaKey ? 8 : 0);
      if (keyDown(event.key, modifiers)) event.preventDefault();
    });
    // What came without a keydown the program took: composed characters, an
    // on-screen keyboard's keys, a macOS Option character. Before the program has
    // loaded it waits in the field.
    function takeInput() {
      const text = keys.value;
      keys.value = '';
      if (text) typeText(text);
    }
    listen(keys, 'input', event => {
      if (!core || event.isComposing) return;
      if (event.inputType === 'deleteContentBackward') keyDown('Backspace', 0);
      else if (event.inputType === 'insertLineBreak') keyDown('Enter', 0);
      takeInput();
    });
    listen(keys, 'compositionend', () => core && takeInput());
    listen(keys, 'paste', event => {
      if (!core) return;
      event.preventDefault();
      typeText(event.clipboardData.getData('text/plain'));
    });
    listen(keys, 'focus', showNote);
    listen(keys, 'blur', showNote);
    // Leaving the page while answers are typed and not yet written asks first.
    listen(window, 'beforeunload', event => {
      if (typed && (state === 'running' || state === 'waiting')) {
        event.preventDefault();
        event.returnValue = '';
      }
    });
    const resized = new ResizeObserver(fit);
    resized.observe(root);
    listen(window, 'resize', fit);
    if (window.visualViewport) listen(visualViewport, 'resize', fit);

    listen(again, 'click', () => {
      again.hidden = true;
      fileBox.hidden = true;
      if (download.href) URL.revokeObjectURL(download.href);
      download.removeAttribute('href');
      status.textContent = '';
      fileName = '';
      typed = false;
      setState('running');
      keys.focus({ preventScroll: true });
      core.morviskAgain();
    });

    function stop() {
      stopped = true;
      if (core && (state === 'running' || state === 'waiting')) {
        core._MorviskStop();
        wake();
      }
    }
    // Out of the page: the run ends and nothing of it listens any more.
    const check = () => { if (!root.isConnected) leave(); };
    function leave() {
      stop();
      gone.abort();
      resized.disconnect();
      running.delete(check);
    }
    running.add(check);
    if (!watcher) {
      watcher = new MutationObserver(() => running.forEach(each => each()));
      watcher.observe(document.documentElement, { childList: true, subtree: true });
    }

    function fail(error) {
      setState('failed');
      status.textContent = 'Morvisk could not be loaded: ' + error.message + '.';
      root.dispatchEvent(new CustomEvent('morvisk-error', { bubbles: true, detail: { message: error.message } }));
    }

    setState('loading');
    status.textContent = 'Loading the program\u2026';
    fit();
    if (autofocus) keys.focus({ preventScroll: true });
    loadCore().then(({ factory, wasm }) => factory({
      arguments: dots === '8' ? ['--eight-dots'] : [],
      instantiateWasm: wasm && ((imports, ready) => {
        WebAssembly.instantiate(wasm, imports).then(instance => ready(instance, wasm), fail);
        return {};
      }),
      morviskFrame: frame,
      morviskNotice: text => { notice.textContent = text; },
      morviskWaiting: waiting => setState(waiting ? 'waiting' : 'running'),
      morviskScreenText: (text, spoken) => announce(spoken, text),
      morviskFile: (name, bytes, text, closingText, closingWords) => {
        download.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        download.download = name;
        download.textContent = 'Download ' + name;
        closing.textContent = closingText;
        fileText.textContent = text;
        fileBox.hidden = false;
        fileName = name;
        typed = false;
        announce(closingWords);
        root.dispatchEvent(new CustomEvent('morvisk-application', { bubbles: true, detail: { name, bytes } }));
      },
      morviskEnd: (code, report) => {
        const exit = code < 0 ? null : code;
        setState('ended');
        status.textContent = describe(exit, report, fileName);
        again.hidden = !root.isConnected;
        root.dispatchEvent(new CustomEvent('morvisk-end', { bubbles: true, detail: { status: exit, report } }));
      },
    })).then(instance => {
      core = instance;
      controller.core = instance;
      status.textContent = '';
      setState('running');
      // Typed while it loaded, as the field kept it: the PC's key buffer takes
      // them as a PC's does while its program loads.
      const early = keys.value;
      keys.value = '';
      for (const character of early) keyDown(character === '\n' ? 'Enter' : character, 0);
      if (stopped) stop();
    }, fail);
    return controller;
  }

  function startAll() {
    document.querySelectorAll('[data-morvisk]').forEach(element => start(element));
  }
  window.Morvisk = { start };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startAll);
  else startAll();
})();
