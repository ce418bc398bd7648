// The program, fetched and compiled once for every form on the page.

const here = document.currentScript && document.currentScript.src;
// The single-file page carries the program, wasm and all, ahead of this script.
const carried = window.MorviskCore;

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
