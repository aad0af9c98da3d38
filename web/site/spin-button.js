// A spin button as the window's spin editors are: a value that takes no
// typing, stepped by exactly one by its two buttons (once when pressed, then
// again and again while held) or the arrow keys, within its range; and, as
// spin buttons on the web do, by ten with Page Up and Page Down, and to
// its ends with Home and End.

const firstRepeatMs = 400;
const repeatMs = 100;
const pageStep = 10;

export class SpinButton {
  // `element` holds the spinbutton (.spin-value) and its two buttons (.spin-up,
  // .spin-down); `control` is {label, minimum, maximum, start}; `changed` is
  // called after each step that changed the value.
  constructor(element, control, changed) {
    this.box = element.querySelector('[role="spinbutton"]');
    this.minimum = control.minimum;
    this.maximum = control.maximum;
    this.changed = changed;
    this.box.setAttribute('aria-valuemin', String(control.minimum));
    this.box.setAttribute('aria-valuemax', String(control.maximum));
    this.set(control.start);
    const keys = {
      ArrowUp: () => this.step(1),
      ArrowDown: () => this.step(-1),
      PageUp: () => this.step(pageStep),
      PageDown: () => this.step(-pageStep),
      Home: () => this.step(this.minimum - this.value),
      End: () => this.step(this.maximum - this.value),
    };
    this.box.addEventListener('keydown', (event) => {
      const key = keys[event.key];
      if (!key) return;
      event.preventDefault();
      key();
    });
    this.addButton(element.querySelector('.spin-up'), 1);
    this.addButton(element.querySelector('.spin-down'), -1);
  }

  addButton(button, direction) {
    let repeat = null;
    const stop = () => {
      clearTimeout(repeat);
      repeat = null;
    };
    const again = (delay) => {
      repeat = setTimeout(() => {
        this.step(direction);
        again(repeatMs);
      }, delay);
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      this.box.focus();
      this.step(direction);
      stop();
      again(firstRepeatMs);
    });
    for (const end of ['pointerup', 'pointerleave', 'pointercancel']) {
      button.addEventListener(end, stop);
    }
    // A click that no pointer made (a screen reader's, the keyboard's).
    button.addEventListener('click', (event) => {
      if (event.detail === 0) this.step(direction);
    });
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // Adds `change` to the value, within the range.
  step(change) {
    const value = Math.min(this.maximum, Math.max(this.minimum, this.value + change));
    if (value === this.value) return;
    this.set(value);
    this.changed();
  }

  // Shows `value` without telling anyone: for what the core already holds.
  set(value) {
    if (value === this.value) return;
    this.value = value;
    this.box.textContent = String(value);
    this.box.setAttribute('aria-valuenow', String(value));
  }
}
