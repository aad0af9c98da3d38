// The hint under the controls names the input at hand: the window's words
// for the mouse, a tap for fingers and pens, the keys once the view has the
// keyboard's focus.

const touchHint = 'Mit einem Tipp\neine Welle auslösen.';
const keyboardHint = 'Mit den Pfeiltasten zielen,\nmit Leertaste oder Eingabe\neine Welle auslösen.';

/// Shows in `hint` the words for the input last used: `mouseHint` (the
/// window's) for a mouse, ours for a touch screen and for keys on `view`.
export function showInputHints(hint, view, mouseHint) {
  const show = (text) => {
    hint.textContent = text;
  };
  const touchFirst = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;
  show(touchFirst ? touchHint : mouseHint);
  document.addEventListener('pointerdown', (event) => {
    show(event.pointerType === 'mouse' ? mouseHint : touchHint);
  }, {capture: true, passive: true});
  view.addEventListener('focus', () => {
    if (view.matches(':focus-visible')) show(keyboardHint);
  });
  view.addEventListener('keydown', () => show(keyboardHint));
}
