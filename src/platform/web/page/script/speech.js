// What a screen reader is given: the screen's text, and the live region's words.

function makeSpeech(form) {
  const { textView, said } = form.parts;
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
  return function announce(text, screen) {
    if (!text && screen === undefined) return;
    if (text) words.push(text);
    if (screen !== undefined) screenText = screen;
    setTimeout(flushText, 0);
  };
}
