// Keys from the browser to the program, taken only while the form has the focus.

function takeKeys(form) {
  const { screen, keys } = form.parts;
  function wake() {
    if (form.core.morviskWake) form.core.morviskWake();
  }
  function pass(text) {
    form.core.stringToUTF8(text, form.core._MorviskTextBuffer(), form.core._MorviskTextBufferSize());
  }
  function keyDown(key, modifiers) {
    pass(key);
    const taken = form.core._MorviskKeyDown(modifiers) !== 0;
    if (taken) {
      form.typed = true;
      wake();
    }
    return taken;
  }
  function typeText(text) {
    pass(text);
    form.core._MorviskTypeText();
    form.typed = true;
    wake();
  }
  // A selection elsewhere on the page is the visitor's to copy, even with the
  // form focused; with none, Ctrl-C is the PC's Ctrl-Break.
  function copying(event) {
    const selection = document.getSelection();
    return (event.ctrlKey || event.metaKey) && (event.key === 'c' || event.key === 'C') && selection &&
      !selection.isCollapsed && String(selection) !== '' && !screen.contains(selection.anchorNode);
  }
  // Keys pressed while the program loads, for its key buffer once it runs. The
  // field keeps none of them: a character or a key that would move its caret
  // is kept from it, the rest (Tab, shortcuts) left to the browser as well.
  const early = [];
  const caretKeys = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown',
    'Backspace', 'Delete', 'Enter', 'Escape'];
  form.listen(keys, 'keydown', event => {
    if (event.isComposing || event.keyCode === 229 || copying(event)) return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.metaKey ? 8 : 0);
    if (form.core) {
      if (keyDown(event.key, modifiers)) event.preventDefault();
      return;
    }
    if (event.key === 'Tab' || event.metaKey) return;
    early.push([event.key, modifiers]);
    if (([...event.key].length === 1 && !event.ctrlKey) || caretKeys.includes(event.key)) event.preventDefault();
  });
  // What came without a keydown the program took: composed characters, an
  // on-screen keyboard's keys, a macOS Option character. Before the program has
  // loaded it waits in the field.
  function takeInput() {
    const text = keys.value;
    keys.value = '';
    if (text) typeText(text);
  }
  form.listen(keys, 'input', event => {
    if (!form.core || event.isComposing) return;
    if (event.inputType === 'deleteContentBackward') keyDown('Backspace', 0);
    else if (event.inputType === 'insertLineBreak') keyDown('Enter', 0);
    takeInput();
  });
  form.listen(keys, 'compositionend', () => form.core && takeInput());
  form.listen(keys, 'paste', event => {
    event.preventDefault();
    const text = event.clipboardData.getData('text/plain');
    if (form.core) typeText(text);
    else early.push([text]);
  });
  form.listen(keys, 'focus', form.showNote);
  form.listen(keys, 'blur', form.showNote);

  return {
    wake,
    // Typed while it loaded, in order, and what an input method put in the field
    // meanwhile: the PC's key buffer takes them as a PC's does while its program loads.
    takeEarlyKeys() {
      for (const [key, modifiers] of early.splice(0)) modifiers === undefined ? typeText(key) : keyDown(key, modifiers);
      takeInput();
    },
  };
}
