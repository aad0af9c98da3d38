// The hint under the tools says what a press on the water does now: it
// follows the tool (drop, draw walls, erase them) and the input at hand
// (the window's words for a mouse, a finger's for touch screens and pens,
// the keys' once the pond has the keyboard's focus).

/// Shows in `hint` the words for `pond`'s tool and the input last used,
/// from the core's `texts`; show() shows them again after the tool changed,
/// and `words` takes more tools' words ({mouse, touch, keys} by tool).
export function showInputHints(hint, pond, texts) {
  const words = {
    mouse: {drops: texts.hintText, walls: texts.wallsHintText, erase: texts.erasingHintText},
    touch: {drops: texts.touchHintText, walls: texts.touchWallsHintText, erase: texts.touchErasingHintText},
    keys: {drops: texts.keyboardHintText, walls: texts.keyboardWallsHintText, erase: texts.keyboardErasingHintText},
  };
  const touchFirst = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;
  let input = touchFirst ? 'touch' : 'mouse';
  const show = () => {
    hint.textContent = words[input][pond.tool];
    pond.description = hint.textContent;
  };
  const use = (kind) => {
    input = kind;
    show();
  };
  document.addEventListener('pointerdown', (event) => {
    use(event.pointerType === 'mouse' ? 'mouse' : 'touch');
  }, {capture: true, passive: true});
  pond.addEventListener('focusin', () => {
    if (pond.shadowRoot.activeElement?.matches(':focus-visible')) use('keys');
  });
  pond.addEventListener('keydown', () => use('keys'));
  show();
  return {show, words};
}
