// The ripple tank's group, loaded when it is first opened: the tank's tools
// beside the others (sources, the probe, the screen), the sources'
// oscillation, the plane wave, the edges, slow motion, the barrier with its
// numbers, the probe's and the screen's graphs with their CSV files, and
// over the water the sources, the probe, the screen, a ruler and a clock.
// Its ranges, start values, choices and words are the core's (tank-table.js).
// Like the other controls it hands what it does to the element and shows
// what the element holds; the session writes it all down.
import {tank as tankTable} from './tank-table.js';
import {firstTools, option, stepper} from './controls.js';
import {SpinButton} from './spin-button.js';
import {format} from './recording.js';
import {createTankGraphs} from './tank-graphs.js';
import {createTankOverlay} from './tank-overlay.js';

// Its look comes with it, before it shows.
{
  const sheet = document.createElement('link');
  sheet.rel = 'stylesheet';
  sheet.href = new URL('tank.css', import.meta.url).href;
  const loaded = new Promise((resolve) => {
    sheet.addEventListener('load', resolve, {once: true});
    sheet.addEventListener('error', resolve, {once: true});
  });
  document.head.append(sheet);
  await loaded;
}

// A labelled select of `labels`, whose values are `values`.
function choice(id, label, labels, values, chosen) {
  const row = document.createElement('label');
  row.className = 'stepper';
  const words = document.createElement('span');
  words.className = 'label';
  words.textContent = label;
  const select = document.createElement('select');
  select.id = id;
  select.autocomplete = 'off';
  labels.forEach((text, i) => select.add(new Option(text, String(values[i]))));
  select.addEventListener('change', () => chosen(select.value));
  row.append(words, select);
  return {row, select};
}

// Spin buttons for `names` of the tank's table in `box`; `changed(values)`
// hears all of their values after any of them changed.
function spins(box, names, texts, changed) {
  const made = {};
  const all = () => Object.fromEntries(names.map((name) => [name, made[name].value]));
  for (const name of names) {
    const {row, spin} = stepper(`tank-${name}`, tankTable[name], texts);
    box.append(row);
    made[name] = new SpinButton(spin, tankTable[name], () => changed(all()));
  }
  return made;
}

/// The tank's group of `app` ({pond, table, say}) in `controlsBox`; its
/// tools join `controls`' (createControls'). setOpen(open) shows or hides
/// its tools and overlays with the group.
export function createTank(app, {controls, controlsBox}) {
  const {pond, table} = app;
  const {texts} = tankTable;

  const toolItems = [];
  for (const [word, label] of [['sources', texts.sourcesToolLabel], ['probe', texts.probeToolLabel],
    ['screen', texts.screenToolLabel]]) {
    const {input, item} = option('radio', 'tool', word, label);
    item.id = `tool-${word}`;
    input.addEventListener('change', () => {
      if (input.checked) pond.tool = word;
    });
    document.getElementById('tools').append(item);
    toolItems.push(item);
  }
  const {words} = controls.hints;
  Object.assign(words.mouse, {sources: texts.sourcesHintText, probe: texts.probeHintText,
                              screen: texts.screenHintText});
  Object.assign(words.touch, {sources: texts.touchSourcesHintText, probe: texts.touchProbeHintText,
                              screen: texts.touchScreenHintText});
  Object.assign(words.keys, {sources: texts.keyboardSourcesHintText, probe: texts.keyboardProbeHintText,
                             screen: texts.keyboardScreenHintText});

  const oscillation = document.createElement('div');
  oscillation.className = 'steppers';
  const oscillationSpins = spins(oscillation, ['period', 'amplitude', 'phase'], table.texts,
    (values) => {
      pond.tank = values;
    });
  const wave = choice('tank-wave', texts.planeWaveLabel, tankTable.sideLabels, table.sideWords, (word) => {
    pond.tank = {wave: word};
  });
  const edges = choice('tank-edges', texts.edgesLabel, tankTable.edgeLabels, table.edgeWords, (word) => {
    pond.tank = {edges: word};
  });
  const slowMotion = choice('tank-slow-motion', texts.slowMotionLabel, tankTable.slowMotionLabels,
    table.slowMotions, (factor) => {
      pond.slowMotion = Number(factor);
    });
  oscillation.append(wave.row, edges.row, slowMotion.row);

  const barrierWord = 'barrier';
  // (A name of its own: among the obstacle's radios, chosen, it would be
  // their one stop of the Tab key, and that one hidden with the group.)
  const barrier = option('radio', 'tank-obstacle', barrierWord,
    table.obstacles.find((obstacle) => obstacle.word === barrierWord).label);
  barrier.item.id = `obstacle-${barrierWord}`;
  barrier.input.addEventListener('change', () => {
    if (barrier.input.checked) pond.obstacle = barrierWord;
  });
  const barrierBox = document.createElement('div');
  barrierBox.className = 'steppers';
  const barrierSpins = spins(barrierBox, ['barrierX', 'slits', 'slitWidth', 'slitSpacing'], table.texts,
    (values) => {
      pond.tank = {barrier: {x: values.barrierX, slits: values.slits, width: values.slitWidth,
                             spacing: values.slitSpacing}};
    });

  const message = document.createElement('p');
  message.className = 'message';
  message.id = 'tank-message';
  message.setAttribute('role', 'status');
  const graphs = createTankGraphs(pond, table, tankTable);
  controlsBox.append(oscillation, barrier.item, barrierBox, message, graphs.box);

  const overlay = createTankOverlay(pond, table, tankTable);

  // The controls show what the element holds.
  function show() {
    const tank = pond.tank;
    oscillationSpins.period.set(tank.period);
    oscillationSpins.amplitude.set(tank.amplitude);
    oscillationSpins.phase.set(tank.phase);
    wave.select.value = tank.wave;
    edges.select.value = tank.edges;
    slowMotion.select.value = String(pond.slowMotion);
    barrier.input.checked = pond.obstacle === barrierWord;
    barrierSpins.barrierX.set(tank.barrier.x);
    barrierSpins.slits.set(tank.barrier.slits);
    barrierSpins.slitWidth.set(tank.barrier.width);
    barrierSpins.slitSpacing.set(tank.barrier.spacing);
  }
  pond.addEventListener('change', show);

  // A press of the sources tool, by the pointer or the keys, that placed
  // none where the most stand already: the page says why. (The element
  // takes the press first, on its view.)
  const sayRefused = () => app.say('tank-message',
    pond.sourceRefused ? format(texts.sourcesFullText, table.mostSources) : '');
  pond.addEventListener('pointerdown', sayRefused);
  pond.addEventListener('keydown', sayRefused);

  // The overlays and graphs follow the water, at most once a frame, while
  // the group is open: when a tick ran or anything was done on the pond.
  // While nothing changes they look again four times a second rather than
  // at every frame: frames asked for and left unused cost the browser a
  // few percent of a core, paused or calm.
  const idleMs = 250;
  let open = false;
  let frame = 0;
  let idle = 0;
  let drawnTicks = -1;
  let stirred = true;
  function follow() {
    clearTimeout(idle);
    idle = 0;
    if (open && frame === 0) frame = requestAnimationFrame(onFrame);
  }
  const stir = () => {
    stirred = true;
    follow();
  };
  // (Whatever the reader does anywhere on the page may change the water:
  // "Schritt", say.)
  pond.addEventListener('change', stir);
  for (const type of ['click', 'pointerdown', 'pointermove', 'pointerup', 'keydown', 'keyup']) {
    document.addEventListener(type, stir);
  }
  function onFrame() {
    frame = 0;
    if (!open) return;
    const ticks = pond.sessionTicks;
    if (stirred || ticks !== drawnTicks) {
      stirred = false;
      drawnTicks = ticks;
      const state = {tank: pond.tank, probe: pond.probe, screen: pond.screen, ticks};
      overlay.draw(state);
      graphs.draw(state);
      follow();
    } else {
      idle = setTimeout(follow, idleMs);
    }
  }

  function setOpen(state) {
    open = state;
    for (const item of toolItems) item.hidden = !open;
    overlay.show(open);
    // Its tools go with the group.
    if (!open && !firstTools.includes(pond.tool)) pond.tool = 'drops';
    if (open) {
      stir();
    } else {
      clearTimeout(idle);
    }
    controls.show();
  }

  show();
  return {setOpen};
}
