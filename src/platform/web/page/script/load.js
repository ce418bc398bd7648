// The program, fetched and compiled once for every form on the page: both its
// parts at once, with how much has come for the forms to say, and a plain
// failure when a part stops coming.

const here = document.currentScript && document.currentScript.src;
// The single-file page carries the program, wasm and all, ahead of this script.
const carried = window.MorviskCore;
// A part that sends nothing for this long is not coming: the link has gone.
const kSilentMs = 20000;

// What the loading forms say, each told of every change.
const loadingWords = new Set();
let loadedSoFar = 'Loading the program\u2026';
function sayLoaded(text) {
  loadedSoFar = text;
  loadingWords.forEach(tell => tell(text));
}

// A site that requires Trusted Types for script URLs gets them from a policy of
// our own, named morvisk; elsewhere the URL as it is.
let urlPolicy = null;
function scriptUrl(url) {
  try {
    if (window.trustedTypes) {
      urlPolicy = urlPolicy || trustedTypes.createPolicy('morvisk', { createScriptURL: value => value });
      return urlPolicy.createScriptURL(url);
    }
  } catch (error) {
    // No policy of that name allowed: the browser then says why the script is refused.
  }
  return url;
}

let loaded = null;
function loadCore(tell) {
  if (tell) {
    loadingWords.add(tell);
    tell(loadedSoFar);
  }
  if (loaded) return loaded;
  if (carried) return (loaded = Promise.resolve({ factory: carried }));
  const base = here || document.baseURI;
  const coming = new Set(['morvisk-core.js', 'morvisk-core.wasm']);
  let silence = null, silent;
  const gaveUp = new Promise((resolve, reject) => { silent = reject; });
  function heard() {
    clearTimeout(silence);
    if (coming.size) silence = setTimeout(() => silent(new Error([...coming].join(' and ') +
      ' did not come within ' + kSilentMs / 1000 + ' seconds; the network may be down')), kSilentMs);
  }
  function came(name) {
    coming.delete(name);
    heard();
  }
  const factory = new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = scriptUrl(new URL('morvisk-core.js', base).href);
    script.onload = () => {
      came('morvisk-core.js');
      window.MorviskCore ? resolve(window.MorviskCore) : reject(new Error('morvisk-core.js is no program'));
    };
    script.onerror = () => reject(new Error('morvisk-core.js could not be fetched'));
    document.head.appendChild(script);
  });
  const wasm = fetch(new URL('morvisk-core.wasm', base)).then(async response => {
    if (!response.ok) throw new Error('morvisk-core.wasm answered ' + response.status + ' ' + response.statusText);
    // The whole size only where the bytes come as they are, not compressed.
    const whole = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      heard();
      sayLoaded('Loading the program\u2026 ' + Math.round(length / 1024) + (whole ? ' of ' + Math.round(whole / 1024) : '') + ' KB');
    }
    const bytes = new Uint8Array(length);
    chunks.reduce((at, chunk) => (bytes.set(chunk, at), at + chunk.length), 0);
    came('morvisk-core.wasm');
    return WebAssembly.compile(bytes);
  }, () => { throw new Error('morvisk-core.wasm could not be fetched'); });
  heard();
  loaded = Promise.race([Promise.all([factory, wasm]), gaveUp]).then(([factory, wasm]) => {
    clearTimeout(silence);
    loadingWords.clear();
    return { factory, wasm };
  }, error => {
    clearTimeout(silence);
    loadingWords.clear();
    throw error;
  });
  return loaded;
}
