// The hint under the controls names the input at hand: the window's words
// for the mouse, a tap for fingers and pens, the keys once the view has the
// keyboard's focus.

/// Shows in `hint` the words for the input last used, from the core's
/// `texts`: the window's for a mouse, others for a touch screen and for keys
/// on `view`.
export function showInputHints(hint, view, texts) {
  const {hintText: mouseHint, touchHintText: touchHint, keyboardHintText: keyboardHint} = texts;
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
