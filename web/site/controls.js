// The controls of the water beside the pond, built from the core's table:
// the tool (drop, draw walls, erase them), "Rückgängig", "Wiederholen" and
// "Wände löschen"; the strength and damping; the obstacles; the plain
// background. Their texts, ranges, start values and obstacles are the
// core's. They hand what they do to the element and always show what it
// holds (its `change` event), whatever a scenario, an undo or the browser
// did: no browser restores their state from an earlier visit.
import {icon, labelButton} from './icons.js';
import {showInputHints} from './input-hint.js';
import {SpinButton} from './spin-button.js';

/// A labelled option (a radio button or a check box) as one target.
export function option(type, name, value, label, iconName) {
  const input = document.createElement('input');
  input.type = type;
  input.name = name;
  input.value = value;
  input.autocomplete = 'off';
  const item = document.createElement('label');
  item.className = 'option';
  const words = document.createElement('span');
  words.textContent = label;
  item.append(input, ...iconName ? [icon(iconName)] : [], words);
  return {input, item};
}

/// A stepper: the value, which takes no typing, between a minus and a plus
/// button, with its label (spin-button.js).
export function stepper(id, control, texts) {
  const row = document.createElement('div');
  row.className = 'stepper';
  const label = document.createElement('span');
  label.id = `${id}-label`;
  label.className = 'label';
  label.textContent = control.label;
  const spin = document.createElement('div');
  spin.className = 'spin';
  spin.id = `${id}-spin`;
  const value = document.createElement('div');
  value.id = id;
  value.className = 'spin-value';
  value.setAttribute('role', 'spinbutton');
  value.tabIndex = 0;
  value.setAttribute('aria-labelledby', label.id);
  const buttons = [['up', texts.increaseLabel], ['down', texts.decreaseLabel]].map(([way, words]) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `spin-${way}`;
    button.id = `${id}-${way}`;
    button.tabIndex = -1;
    button.setAttribute('aria-labelledby', `${label.id} ${button.id}`);
    const unseen = document.createElement('span');
    unseen.className = 'unseen';
    unseen.textContent = words;
    button.append(unseen);
    return button;
  });
  spin.append(value, ...buttons);
  row.append(label, spin);
  return {row, spin};
}

/// Gives the group `name` (its section #NAME-group) its heading, `text`,
/// which names the group and the controls in it that `labelled` are.
export function headGroup(name, text, ...labelled) {
  const heading = document.createElement('h2');
  heading.id = `${name}-heading`;
  heading.textContent = text;
  const group = document.getElementById(`${name}-group`);
  group.prepend(heading);
  for (const element of [group, ...labelled]) element.setAttribute('aria-labelledby', heading.id);
}

/// A button with an icon and its words.
export function button(id, iconName, label, action) {
  const made = document.createElement('button');
  made.type = 'button';
  made.id = id;
  labelButton(made, iconName, label);
  made.addEventListener('click', action);
  return made;
}

/// A hidden file input that hands chosen(file) the file chosen, and is
/// ready to take the same file again.
export function fileChooser(id, accept, chosen) {
  const made = document.createElement('input');
  made.type = 'file';
  made.id = id;
  made.accept = accept;
  made.hidden = true;
  made.addEventListener('change', () => {
    const [file] = made.files;
    made.value = '';
    if (file) chosen(file);
  });
  return made;
}

/// The tools the page shows from the start; the tank's join them while its
/// group is open.
export const firstTools = ['drops', 'walls', 'erase'];

/// The controls of `app` ({pond, table, say}): built at once, taking
/// nothing until the pond is ready.
export function createControls(app) {
  const {pond, table} = app;
  const {texts} = table;
  const obstacleButtons = [];

  const tools = document.getElementById('tools');
  headGroup('tool', texts.toolHeading, tools);
  const looks = {drops: [texts.dropsToolLabel, 'drop'], walls: [texts.wallsToolLabel, 'walls'],
                 erase: [texts.eraseToolLabel, 'erase']};
  for (const word of firstTools) {
    const {input, item} = option('radio', 'tool', word, ...looks[word]);
    item.id = `tool-${word}`;
    input.addEventListener('change', () => {
      if (input.checked) pond.tool = word;
    });
    tools.append(item);
  }
  const undo = button('undo', 'undo', texts.undoLabel, () => pond.undo());
  const redo = button('redo', 'redo', texts.redoLabel, () => pond.redo());
  const clearWalls = button('clear-walls', 'clear', texts.clearWallsLabel, () => {
    pond.clearWalls();
    app.say('tool-message', texts.wallsClearedText);
  });
  document.getElementById('tool-actions').append(undo, redo, clearWalls);

  headGroup('wave', texts.waveHeading);
  const steppers = document.getElementById('steppers');
  const strengthStepper = stepper('strength', table.strength, texts);
  const dampingStepper = stepper('damping', table.damping, texts);
  steppers.append(strengthStepper.row, dampingStepper.row);
  // A spin button changed: both values are taken, as in the window.
  const settingsChanged = () => {
    pond.strength = strength.value;
    pond.damping = damping.value;
  };
  const strength = new SpinButton(strengthStepper.spin, table.strength, settingsChanged);
  const damping = new SpinButton(dampingStepper.spin, table.damping, settingsChanged);

  const obstacles = document.getElementById('obstacles');
  headGroup('obstacle', texts.obstacleHeading, obstacles);
  for (const {label, word} of table.obstacles.slice(0, table.obstacleButtons)) {
    const {input, item} = option('radio', 'obstacle', word, label);
    item.id = `obstacle-${word}`;
    input.addEventListener('change', () => {
      if (input.checked) pond.obstacle = word;
    });
    obstacles.append(item);
    obstacleButtons.push(input);
  }

  headGroup('background', texts.backgroundHeading);
  const plain = option('checkbox', 'background', 'plain', texts.plainBackgroundLabel);
  plain.input.id = 'plain';
  plain.item.id = 'plain-box';
  plain.input.addEventListener('change', () => {
    pond.background = table.backgroundWords[plain.input.checked ? 1 : 0];
  });
  document.getElementById('background-options').append(plain.item);

  const hints = showInputHints(document.getElementById('hint'), pond, texts);

  const all = () => document.querySelectorAll('#controls input, #controls button, #controls select, ' +
    '#pond-bar button, #controls [role="spinbutton"]');

  function enable(enabled) {
    for (const control of all()) {
      if (control.closest('#busy')) continue;
      if (control.matches('[role="spinbutton"]')) {
        control.setAttribute('aria-disabled', String(!enabled));
      } else {
        control.disabled = !enabled;
      }
    }
  }

  // The controls show what the element holds.
  function show() {
    strength.set(pond.strength);
    damping.set(pond.damping);
    plain.input.checked = pond.background === table.backgroundWords[1];
    for (const input of obstacleButtons) input.checked = input.value === pond.obstacle;
    // (The tank's tools among them, once its group was opened.)
    for (const input of tools.querySelectorAll('input')) input.checked = input.value === pond.tool;
    undo.disabled = !pond.canUndo;
    redo.disabled = !pond.canRedo;
    // (A look at every cell, which a stroke's moves do not ask for: they
    // change nothing the event tells.)
    clearWalls.disabled = !pond.hasWalls;
    hints.show();
  }

  pond.addEventListener('change', show);
  // A page shown again from the history is as it was left, pond and
  // controls alike; the browser may have restored the controls' state.
  window.addEventListener('pageshow', () => {
    if (pond.kernels) show();
  });

  return {show, enable, hints};
}
