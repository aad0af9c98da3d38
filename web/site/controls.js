// The controls beside the view, built from the core's table when it has
// loaded: texts, ranges, start values and the obstacles are the core's.
// Until then they take nothing. They always show what the pond holds: the
// browser restores no ticks of an earlier visit (the pond starts afresh),
// and a scenario's end shows.
import {showInputHints} from './input-hint.js';
import {SpinButton} from './spin-button.js';
import {fitView} from './view-fit.js';

// Every control of the page, the view aside.
function allControls() {
  return document.querySelectorAll('input, button, [role="spinbutton"]');
}

/// The controls of `page` ({pond, view, show()}); they take nothing until
/// build(). `wake()` runs the timer; `reset()` is what "Zurücksetzen" does.
export function createControls(page, {wake, reset}) {
  const plainBox = document.getElementById('plain');
  const drawBox = document.getElementById('draw-walls');
  const obstacleButtons = [];
  let strength = null;
  let damping = null;

  function enable(enabled) {
    for (const control of allControls()) {
      if (control.matches('[role="spinbutton"]')) {
        control.setAttribute('aria-disabled', String(!enabled));
      } else {
        control.disabled = !enabled;
      }
    }
  }

  // The controls show what the event surface holds.
  function show() {
    const settings = page.pond.settings();
    strength.set(settings.strength);
    damping.set(settings.damping);
    plainBox.checked = settings.plainBackground;
    for (const button of obstacleButtons) button.checked = Number(button.value) === settings.obstacle;
    drawBox.checked = settings.drawWalls;
    page.view.classList.toggle('drawing', settings.drawWalls);
  }

  // A spin button changed: both values are taken, as in the window.
  function settingsChanged() {
    page.pond.changeSettings(strength.value, damping.value);
    wake();
  }

  function build() {
    const {pond, view} = page;
    const {table} = pond;
    const {texts} = table;
    document.title = texts.programTitle;
    view.width = table.pictureSize;
    view.height = table.pictureSize;
    fitView(document.getElementById('pond'), document.getElementById('view-frame'), table.pictureSize);

    for (const [name, control] of [['strength', table.strength], ['damping', table.damping]]) {
      document.getElementById(`${name}-label`).textContent = control.label;
    }
    strength = new SpinButton(document.getElementById('strength-spin'), table.strength,
      settingsChanged);
    damping = new SpinButton(document.getElementById('damping-spin'), table.damping,
      settingsChanged);

    plainBox.after(` ${texts.plainBackgroundLabel}`);
    plainBox.addEventListener('change', () => {
      pond.setPlainBackground(plainBox.checked);
      page.show();
      wake();
    });

    const group = document.getElementById('obstacles');
    table.obstacles.forEach(({label, word}, mode) => {
      const button = document.createElement('input');
      button.type = 'radio';
      button.name = 'obstacle';
      button.value = String(mode);
      button.autocomplete = 'off';
      button.addEventListener('change', () => {
        if (!button.checked) return;
        pond.setObstacle(mode);
        wake();
      });
      const item = document.createElement('label');
      item.id = `obstacle-${word}`;
      item.append(button, ` ${label}`);
      group.append(item);
      obstacleButtons.push(button);
    });

    drawBox.autocomplete = 'off';
    drawBox.after(` ${texts.drawWallsLabel}`);
    drawBox.addEventListener('change', () => {
      pond.setDrawWalls(drawBox.checked);
      view.classList.toggle('drawing', drawBox.checked);
    });

    showInputHints(document.getElementById('hint'), view, texts);
    const resetButton = document.getElementById('reset');
    resetButton.textContent = texts.resetLabel;
    resetButton.addEventListener('click', reset);
  }

  enable(false);
  plainBox.autocomplete = 'off';
  // A page shown again from the history is as it was left, pond and controls
  // alike; one loaded again may have had its controls restored by the browser.
  window.addEventListener('pageshow', () => {
    if (page.pond) show();
  });

  return {build, show, enable};
}
