// One form in its element: its elements, its state, and its run from start to end.

function describe(status, report, fileName) {
  if (status === null) return 'The run was stopped; no file written.';
  if (status === 0 && fileName) return 'The application is complete: ' + fileName + ' is below.';
  if (status === 0 || status === 1) return 'Escape: the program ended with status ' + status + ', no file written.';
  if (status === 255) return 'Ctrl-Break: the program stopped with status 255, no file written.';
  return (report.trim() || 'The program ended') + ' (status ' + status + ')';
}

// The form's elements, in the element that the site gave it.
function makeParts(root) {
  root.classList.add('morvisk');
  root.replaceChildren();
  const screen = make('div', 'morvisk-screen', root);
  const parts = {
    root,
    screen,
    canvas: make('canvas', '', screen, { 'aria-hidden': 'true' }),
    keys: make('textarea', 'morvisk-keys', screen, { 'aria-label': 'Application form',
      autocomplete: 'off', autocorrect: 'off', autocapitalize: 'off', spellcheck: 'false' }),
    note: make('div', 'morvisk-note', screen, { 'aria-hidden': 'true' }),
    textView: make('div', 'morvisk-text', root, { role: 'document', 'aria-label': 'Screen', lang: 'en' }),
    said: make('div', 'morvisk-said', root, { role: 'log', 'aria-live': 'polite', lang: 'en' }),
    status: make('p', 'morvisk-status', root, { role: 'status', lang: 'en' }),
    hint: make('p', 'morvisk-hint', root),
    // The file first: after a complete run Tab comes to its download before "Run again".
    fileBox: make('div', 'morvisk-file', root),
    again: make('button', 'morvisk-again', root, { type: 'button' }),
  };
  parts.download = make('a', 'morvisk-download', parts.fileBox);
  // In another site's frame the download may be refused without a word (a
  // sandbox without allow-downloads): the page says where the text is.
  parts.framed = make('p', 'morvisk-framed', parts.fileBox);
  parts.framed.textContent = 'If the download does not start (the site around this form may forbid it), ' +
    'the file\u2019s text is below, to copy.';
  showPart(parts.framed, !onTop());
  // A pre's own label is not read: each is a region of that name.
  parts.closing = make('pre', 'morvisk-closing', parts.fileBox, { role: 'region',
    'aria-label': 'What the closing screen said' });
  parts.fileText = make('pre', 'morvisk-file-text', parts.fileBox, { role: 'region', 'aria-label': 'The application file' });
  parts.notice = make('p', 'morvisk-licence', root);
  const { canvas, keys, note, textView, said, hint, again } = parts;
  again.textContent = 'Run again';
  showPart(again, false);
  showPart(parts.fileBox, false);
  hint.id = 'morvisk-hint-' + Math.random().toString(36).slice(2);
  hint.textContent = 'The form takes keys while it has the focus: click it, or Tab to it. ' +
    'Tab and Shift-Tab leave it; Ctrl-I types a Tab. As on a PC, the arrow keys, Home, End and Delete are typed ' +
    'into a field; Backspace takes back the last character.';
  keys.setAttribute('aria-describedby', hint.id);
  // A site's rules for every div or canvas must not squeeze the screen.
  const bare = { margin: 0, padding: 0, border: 0, boxSizing: 'content-box', minWidth: 0, minHeight: 0,
    maxWidth: 'none', maxHeight: 'none', float: 'none', flex: 'none' };
  Object.assign(screen.style, bare, { display: 'block', position: 'relative', overflow: 'hidden' });
  Object.assign(canvas.style, bare, { display: 'block', width: '100%', height: '100%', background: '#000' });
  Object.assign(keys.style, { position: 'absolute', left: 0, top: 0, width: '100%', height: '100%',
    margin: 0, padding: 0, border: 0, opacity: 0, resize: 'none', background: 'transparent',
    color: 'transparent', caretColor: 'transparent', outline: 'none', fontSize: '16px', overflow: 'hidden' });
  // In the rows below the form's last field, the screen's 24th and 25th.
  Object.assign(note.style, { position: 'absolute', left: '50%', bottom: '1%', transform: 'translateX(-50%)',
    pointerEvents: 'none', whiteSpace: 'nowrap', maxWidth: '90%', overflow: 'hidden' });
  Object.assign(textView.style, unseen);
  Object.assign(said.style, unseen);
  return parts;
}

// Each element's form, while it is the element's: its options, whether its run
// is live, and its leaving.
const forms = new Map();

// Whether this page is the top one: in another site's frame the form waits for
// the visitor, and never takes the host page's focus at load.
function onTop() {
  try {
    return window.top === window.self;
  } catch (error) {
    return false;
  }
}

// The page watched for elements that leave it (their runs end) and for elements
// put in or back (they start, as they were started).
let watcher = null;
function watch() {
  if (watcher) return;
  watcher = new MutationObserver(changes => {
    forms.forEach(form => form.check());
    for (const change of changes)
      for (const node of change.addedNodes) {
        if (node.nodeType !== 1) continue;
        const found = [node, ...node.querySelectorAll('[data-morvisk]')];
        for (const element of found) {
          const left = leftForms.get(element);
          if (element.isConnected && !forms.has(element) && (left || element.hasAttribute('data-morvisk')))
            start(element, left);
        }
      }
  });
  watcher.observe(document.documentElement, { childList: true, subtree: true });
}
// The options of forms whose element left the page, to start them again if it comes back.
const leftForms = new WeakMap();

function start(root, options) {
  const earlier = forms.get(root);
  if (earlier && earlier.live()) return root.morvisk;
  if (earlier) earlier.leave();
  options = options || {};
  const dots = String(options.dots || root.dataset.dots || 9);
  const autofocus = options.autofocus !== undefined ? options.autofocus :
    root.hasAttribute('data-autofocus') && (onTop() || root.dataset.autofocus === 'always');
  addLooks(root);
  const parts = makeParts(root);
  const { keys, note, status, again, notice } = parts;
  const gone = new AbortController();
  const leaving = [];
  const form = {
    parts,
    core: null,
    typed: false,  // answers typed in this run and not yet in a file
    listen: (target, type, handler, once) => target.addEventListener(type, handler, { signal: gone.signal, once }),
    onLeave: then => leaving.push(then),
    showNote,
  };
  let state = 'loading';
  let fileName = '';
  let saved = true;  // the file written is downloaded or handed to the site
  let stopped = false;
  const controller = { element: root, stop, core: null };
  root.morvisk = controller;

  function setState(value) {
    state = value;
    // A run that ends after its element has started another says nothing of it.
    if (!forms.has(root) || forms.get(root) === entry) root.dataset.state = value;
    showNote();
  }
  function showNote() {
    const focused = document.activeElement === keys;
    note.textContent = state === 'loading' ? 'Loading\u2026' :
      state === 'failed' ? 'Morvisk could not be loaded' :
      state !== 'ended' && !focused ? 'Click here, or Tab to it, to type' : '';
    showPart(note, note.textContent !== '');
  }

  const shown = showScreen(form);
  const input = takeKeys(form);
  const announce = makeSpeech(form);
  const files = offerFiles(form);

  // Leaving the page asks first while answers are typed and not yet written,
  // and while a file written is neither downloaded nor handed to the site.
  form.listen(window, 'beforeunload', event => {
    if ((form.typed && (state === 'running' || state === 'waiting')) || !saved) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
  // "Run again" with the file not yet saved asks on the page itself, as a guest
  // may not open a dialog (a sandboxed frame refuses them): the first press says
  // what would be lost, and only a second one runs the form anew.
  let askedAgain = false;
  function askAgain(asking) {
    askedAgain = asking;
    again.textContent = asking ? 'Run again, losing ' + fileName : 'Run again';
    if (asking) status.textContent = fileName + ' is not downloaded yet: download it first, or press "Run again" ' +
      'once more to run the form anew and lose it.';
  }
  form.listen(parts.download, 'click', () => {
    saved = true;
    if (askedAgain) status.textContent = describe(0, '', fileName);
    askAgain(false);
  });

  form.listen(again, 'click', () => {
    if (!saved && !askedAgain) return askAgain(true);
    askAgain(false);
    saved = true;
    showPart(again, false);
    files.withdraw();
    status.textContent = '';
    fileName = '';
    form.typed = false;
    setState('running');
    keys.focus({ preventScroll: true });
    form.core.morviskAgain();
  });

  function stop() {
    stopped = true;
    if (form.core && (state === 'running' || state === 'waiting')) {
      form.core._MorviskStop();
      input.wake();
    }
  }
  // Out of the page (once it has been in it): the run ends and nothing of it
  // listens any more; put back, the element starts again as it was started.
  let inPage = root.isConnected;
  function check() {
    if (root.isConnected) inPage = true;
    else if (inPage) {
      leave();
      leftForms.set(root, options);
    }
  }
  function leave() {
    stop();
    gone.abort();
    leaving.forEach(then => then());
    forms.delete(root);
    if (root.morvisk === controller) delete root.morvisk;
  }
  const entry = { check, leave, live: () => !stopped && state !== 'ended' && state !== 'failed' };
  forms.set(root, entry);
  watch();

  function fail(error) {
    setState('failed');
    status.textContent = 'Morvisk could not be loaded: ' + error.message.replace(/[.!?\s]*$/, '') + '.';
    root.dispatchEvent(new CustomEvent('morvisk-error', { bubbles: true, detail: { message: error.message } }));
  }

  setState('loading');
  shown.fit();
  if (autofocus) keys.focus({ preventScroll: true });
  loadCore(text => { if (state === 'loading') status.textContent = text; }).then(({ factory, wasm }) => factory({
    arguments: dots === '8' ? ['--eight-dots'] : [],
    instantiateWasm: wasm && ((imports, ready) => {
      WebAssembly.instantiate(wasm, imports).then(instance => ready(instance, wasm), fail);
      return {};
    }),
    morviskFrame: shown.frame,
    morviskNotice: text => { notice.textContent = text; },
    morviskWaiting: waiting => setState(waiting ? 'waiting' : 'running'),
    morviskScreenText: (text, spoken) => announce(spoken, text),
    morviskFile: (name, bytes, text, closingText, closingWords) => {
      files.offer(name, bytes, text, closingText);
      fileName = name;
      form.typed = false;
      announce(closingWords);
      // A site that takes the file (and says so with preventDefault) has it safe.
      saved = !root.dispatchEvent(new CustomEvent('morvisk-application', { bubbles: true, cancelable: true,
        detail: { name, bytes } }));
    },
    morviskEnd: (code, report) => {
      const exit = code < 0 ? null : code;
      setState('ended');
      status.textContent = describe(exit, report, fileName);
      showPart(again, root.isConnected);
      root.dispatchEvent(new CustomEvent('morvisk-end', { bubbles: true, detail: { status: exit, report } }));
    },
  })).then(instance => {
    form.core = instance;
    controller.core = instance;
    status.textContent = '';
    setState('running');
    input.takeEarlyKeys();
    if (stopped) stop();
  }, fail);
  return controller;
}
