// The form's looks, and the making of its elements.

// Looks alone, at no specificity, so that a site's own rules win; what the
// screen needs to work is set on its elements, which no policy blocks.
const looks = `
:where(.morvisk) { display: flow-root; box-sizing: border-box; max-width: 100%; padding: 8px;
  background: #111; color: #bbb; font: 14px/1.4 system-ui, sans-serif; }
:where(.morvisk-screen:focus-within) { outline: 2px solid #7cf; outline-offset: 2px; }
:where(.morvisk-note) { background: rgba(0, 0, 0, 0.8); color: #eee; padding: 0.1em 0.6em; line-height: 1.3; }
:where(.morvisk-status, .morvisk-hint, .morvisk-licence, .morvisk-file) { max-width: 720px;
  margin: 0.5em auto; text-align: center; }
:where(.morvisk-hint, .morvisk-licence) { font-size: 12px; color: #999; }
:where(.morvisk-again) { display: block; margin: 0.5em auto; font: inherit; }
:where(.morvisk-file pre) { background: #000; color: #ccc; padding: 8px; overflow: auto;
  font: 13px/1.25 monospace; text-align: left; }
:where(.morvisk a) { color: #7cf; }
`;

// Once for the document, and once for each shadow root a form is in, whose
// elements the document's sheets do not reach.
const looked = new WeakSet();
function addLooks(root) {
  const scope = root.getRootNode();
  const where = scope instanceof ShadowRoot ? scope : document;
  if (looked.has(where)) return;
  looked.add(where);
  try {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(looks);
    where.adoptedStyleSheets = [...where.adoptedStyleSheets, sheet];
  } catch (error) {
    const style = document.createElement('style');
    style.textContent = looks;
    (where === document ? document.head : where).appendChild(style);
  }
}

function make(tag, className, parent, attributes) {
  const element = document.createElement(tag);
  element.className = className;
  for (const [name, value] of Object.entries(attributes || {})) element.setAttribute(name, value);
  if (parent) parent.appendChild(element);
  return element;
}
// Shown or not whatever a site's rules say of buttons or divs.
function showPart(element, shown) {
  element.hidden = !shown;
  element.style.display = shown ? '' : 'none';
}
// Out of sight, still read by screen readers.
const unseen = { position: 'absolute', width: '1px', height: '1px', overflow: 'hidden',
  clipPath: 'inset(50%)', whiteSpace: 'pre' };
