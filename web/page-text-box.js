// The name field's text box. A phone opens its on-screen keyboard only for a focused input
// element, and only when the focus comes from the player's own tap (a focus() from a script at
// another moment opens nothing); an IME composes into such an element and a paste lands in it.
// So a transparent <input> stands over the field the game draws: the tap lands on it, and every
// change of its text goes to the game whole (engine/platform/PageTextBox.cpp takes them each
// frame), where the field's own rules apply. The game draws the text and the caret; the element
// only holds them. Its keys stop here, so the game does not see a letter twice; Enter and Escape
// end the edit.
(function () {
  var FOCUS = 0, TEXT = 1, BLUR = 2;
  // pushed and taken count the edits queued and those the game took: while they differ, the
  // text the game shows back is older than the element's.
  var box = { edits: [], input: null, composing: false, pushed: 0, taken: 0 };
  Module.sharkTextBox = box;

  function send(kind, text) {
    box.edits.push({ kind: kind, text: text || '' });
    box.pushed++;
  }

  function make() {
    var input = document.createElement('input');
    input.type = 'text';
    input.id = 'text-box';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('autocorrect', 'off');
    input.setAttribute('enterkeyhint', 'done');
    input.setAttribute('aria-label', 'Nick name');
    // 16 px: a phone zooms into a smaller input when it takes the focus.
    input.style.cssText = 'position: fixed; display: none; margin: 0; padding: 0; border: 0; outline: none;' +
      'background: transparent; color: transparent; caret-color: transparent; font-size: 16px; z-index: 1;';
    input.addEventListener('focus', function () { send(FOCUS); });
    input.addEventListener('blur', function () { send(BLUR); });
    input.addEventListener('compositionstart', function () { box.composing = true; });
    input.addEventListener('compositionend', function () { box.composing = false; send(TEXT, input.value); });
    // Typing, deleting, a paste, a keyboard's suggestion and an IME's composing text alike.
    input.addEventListener('input', function () { send(TEXT, input.value); });
    ['keydown', 'keypress', 'keyup'].forEach(function (type) {
      input.addEventListener(type, function (e) {
        if (type === 'keydown' && !e.isComposing && (e.key === 'Enter' || e.key === 'Escape')) {
          input.blur();
          e.preventDefault();
        }
        e.stopPropagation();
      });
    });
    document.body.appendChild(input);
    box.input = input;
  }

  // From the game each time something changed: the field's rectangle in the canvas's pixels,
  // the text it keeps and whether it is being edited.
  box.place = function (shown, x, y, w, h, text, focused) {
    if (!box.input) make();
    var input = box.input, canvas = Module.canvas;
    var mine = document.activeElement === input;
    if (!shown) {
      if (mine) input.blur();
      input.style.display = 'none';
      return;
    }
    var r = canvas.getBoundingClientRect(), scale = canvas.width > 0 ? r.width / canvas.width : 1;
    input.style.left = (r.left + x * scale) + 'px';
    input.style.top = (r.top + y * scale) + 'px';
    input.style.width = (w * scale) + 'px';
    input.style.height = (h * scale) + 'px';
    input.style.display = 'block';
    if (!mine) {
      input.value = text;
      // The game started the edit (Return on the field): the element follows, for an IME.
      if (focused) input.focus();
    } else if (!focused) {
      input.blur();  // the game ended it (a tap elsewhere on the canvas)
    } else if (!box.composing && box.taken === box.pushed && text !== input.value) {
      // The field cut what it was given (its character limit): show what it kept. Only once the
      // game has every edit, or newer typing would be lost.
      input.value = text;
    }
  };
})();
