// What a screen reader is given: the screen's text, and the live region's words.

// The screen's text as a screen reader should read it: without the rows of the
// logo's block characters, which it would spell out glyph by glyph, and with a
// word spaced out letter by letter ("M o r v i s k") read as the word.
function readable(text) {
  return text.split('\n').filter(line => !/^[\s\u2580-\u25a0]*[\u2580-\u259f][\s\u2580-\u25a0]*$/.test(line))
    .map(line => line.replace(/(^|\s{3,})((?:\p{L} {1,2}){2,}\p{L})(?=\s{3,}|$)/gu,
      (all, before, word) => before + word.replace(/ /g, '')))
    .join('\n');
}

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
    if (screen !== undefined) screenText = readable(screen);
    setTimeout(flushText, 0);
  };
}
