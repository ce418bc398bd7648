// Morvisk in a web page. A page needs this script and an element for it:
//   <div data-morvisk></div> <script src="morvisk.js"></script>
// The program runs in the element, from a DOS prompt back to it. The program
// draws every frame itself (in WebAssembly); this script only copies the frames
// to a canvas, passes keys to the program and hands over the application file.
// data-dots="8" on the element shows the 640x400 picture (720x400 unless told).
// Events on the element, which bubble:
//   morvisk-application  detail {name, bytes}: the program has written its file
//   morvisk-end          detail {status, report}: the run has ended
// The element's data-state is running, waiting (for a key) or ended.
(function () {
  'use strict';
  const here = document.currentScript && document.currentScript.src;

  const css = `
.morvisk { background: #111; color: #bbb; font: 14px/1.4 system-ui, sans-serif;
  padding: 8px; box-sizing: border-box; max-width: 100%; }
.morvisk-screen { position: relative; margin: 0 auto; width: 720px; height: 540px; max-width: 100%; }
.morvisk canvas { display: block; width: 100%; height: 100%; background: #000;
  image-rendering: crisp-edges; image-rendering: pixelated; }
.morvisk-keys { position: absolute; inset: 0; width: 100%; height: 100%; margin: 0; padding: 0;
  border: 0; opacity: 0; resize: none; background: transparent; color: transparent;
  caret-color: transparent; font-size: 16px; }
.morvisk-status, .morvisk-licence { max-width: 720px; margin: 0.5em auto; text-align: center; }
.morvisk-licence { font-size: 12px; color: #888; }
.morvisk-again { display: block; margin: 0.5em auto; font: inherit; }
.morvisk-file { max-width: 720px; margin: 0.5em auto; }
.morvisk-file pre { background: #000; color: #ccc; padding: 8px; overflow: auto;
  font: 13px/1.25 monospace; }
.morvisk a { color: #7cf; }
.morvisk [hidden] { display: none; }`;

  function loadCore() {
    // The single-file page carries the program inside it.
    if (window.MorviskCore) return Promise.resolve(window.MorviskCore);
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = new URL('morvisk-core.js', here || document.baseURI).href;
      script.onload = () => resolve(window.MorviskCore);
      script.onerror = () => reject(new Error('morvisk-core.js did not load'));
      document.head.appendChild(script);
    });
  }

  function describe(status, report, fileName) {
    if (status === 0 && fileName) return 'The application is complete: ' + fileName + ' is below.';
    if (status === 0 || status === 1) return 'Escape: the program ended with status ' + status + ', no file written.';
    if (status === 255) return 'Ctrl-Break: the program stopped with status 255.';
    return (report.trim() || 'The program ended') + ' (status ' + status + ')';
  }

  let pageKeysOwner = null;

  function start(root) {
    if (root.morvisk) return;
    root.morvisk = {};
    if (!document.getElementById('morvisk-style')) {
      const style = document.createElement('style');
      style.id = 'morvisk-style';
      style.textContent = css;
      document.head.appendChild(style);
    }
    root.classList.add('morvisk');
    root.innerHTML =
      '<div class="morvisk-screen"><canvas width="720" height="400" aria-label="The application form"></canvas>' +
      '<textarea class="morvisk-keys" aria-label="Keyboard" autocomplete="off" autocorrect="off" ' +
      'autocapitalize="off" spellcheck="false"></textarea></div>' +
      '<p class="morvisk-status" role="status"></p>' +
      '<button type="button" class="morvisk-again" hidden>Run again</button>' +
      '<div class="morvisk-file" hidden><a class="morvisk-download"></a><pre></pre></div>' +
      '<p class="morvisk-licence"></p>';
    const screen = root.querySelector('.morvisk-screen');
    const canvas = root.querySelector('canvas');
    const context = canvas.getContext('2d');
    const keys = root.querySelector('.morvisk-keys');
    const status = root.querySelector('.morvisk-status');
    const again = root.querySelector('.morvisk-again');
    const fileBox = root.querySelector('.morvisk-file');
    const download = root.querySelector('.morvisk-download');
    const notice = root.querySelector('.morvisk-licence');
    root.dataset.state = 'running';
    let core = null;
    let image = null;
    let fileName = '';

    // A VGA's picture fills a 4:3 monitor: whole multiples of its 400 scan lines
    // where they fit, else as large as the room allows.
    function fit() {
      const style = getComputedStyle(root);
      const width = root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const room = Math.min(width * 3 / 4, window.innerHeight - 64);
      const lines = Math.floor(room / 400);
      const height = lines >= 1 ? lines * 400 : Math.max(width * 3 / 4, 0);
      screen.style.width = height * 4 / 3 + 'px';
      screen.style.height = height + 'px';
    }
    new ResizeObserver(fit).observe(root);
    window.addEventListener('resize', fit);
    fit();

    function frame(pixels, width, height) {
      if (canvas.width !== width || !image) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
      }
      image.data.set(pixels);
      context.putImageData(image, 0, 0);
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
      if (taken) wake();
      return taken;
    }
    function typeText(text) {
      pass(text);
      core._MorviskTypeText();
      wake();
    }
    // Keys for the program come to its hidden field, or to the page when nothing
    // else has the focus; a button or a field of the page around it keeps its own.
    // With several forms on a page, keys with no field focused go to the first.
    if (!pageKeysOwner) pageKeysOwner = root;
    function forUs(event) {
      const unfocused = event.target === document.body || event.target === document.documentElement;
      return core && (event.target === keys || (unfocused && pageKeysOwner === root));
    }
    document.addEventListener('keydown', event => {
      if (!forUs(event) || event.isComposing) return;
      const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.metaKey ? 8 : 0);
      if (keyDown(event.key, modifiers)) event.preventDefault();
    });
    // What came without a keydown the program took: composed characters, an
    // on-screen keyboard's keys, a paste.
    function takeInput() {
      const text = keys.value;
      keys.value = '';
      if (text) typeText(text);
    }
    keys.addEventListener('input', event => {
      if (!core || event.isComposing) return;
      if (event.inputType === 'deleteContentBackward') keyDown('Backspace', 0);
      else if (event.inputType === 'insertLineBreak') keyDown('Enter', 0);
      takeInput();
    });
    keys.addEventListener('compositionend', () => core && takeInput());
    document.addEventListener('paste', event => {
      if (!forUs(event)) return;
      event.preventDefault();
      typeText(event.clipboardData.getData('text/plain'));
    });

    again.addEventListener('click', () => {
      again.hidden = true;
      status.textContent = '';
      fileName = '';
      root.dataset.state = 'running';
      keys.focus({preventScroll: true});
      core.morviskAgain();
    });

    loadCore().then(factory => factory({
      arguments: root.dataset.dots === '8' ? ['--eight-dots'] : [],
      morviskFrame: frame,
      morviskNotice: text => { notice.textContent = text; },
      morviskWaiting: waiting => { root.dataset.state = waiting ? 'waiting' : 'running'; },
      morviskFile: (name, bytes, text) => {
        if (download.href) URL.revokeObjectURL(download.href);
        download.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
        download.download = name;
        download.textContent = 'Download ' + name;
        fileBox.querySelector('pre').textContent = text;
        fileBox.hidden = false;
        fileName = name;
        root.dispatchEvent(new CustomEvent('morvisk-application', {bubbles: true, detail: {name, bytes}}));
      },
      morviskEnd: (code, report) => {
        root.dataset.state = 'ended';
        status.textContent = describe(code, report, fileName);
        again.hidden = false;
        root.dispatchEvent(new CustomEvent('morvisk-end', {bubbles: true, detail: {status: code, report}}));
      },
    })).then(instance => {
      core = instance;
      root.morvisk = instance;
    }, error => {
      root.dataset.state = 'ended';
      status.textContent = 'Morvisk could not start: ' + error.message;
    });
  }

  function startAll() {
    document.querySelectorAll('[data-morvisk]').forEach(start);
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startAll);
  else startAll();
})();
