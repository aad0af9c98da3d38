// <kiesel-teich>: the water over a picture as an element of anyone's page.
// Each element is one pond (a session of the core) in the page's one
// instance of the core's module, with its own view, timer and input; it
// is built from the core's table, so its words, ranges and obstacles are
// the program's.
//
// Its attributes mirror its properties: picture, strength, damping,
// obstacle, background, tool, interactive, paused, slow-motion, fit,
// position and description; `tank`, `probe` and `screen` are the ripple
// tank's, as properties alone. It fires `ready` once it runs, `error` when it cannot load
// or cannot have a picture it was given, `drop` for the pebbles dropped,
// and `change` when its settings, its pause or what can be undone change.
// Removed from the document (and not put back at once) or destroy()ed, it
// lets go of everything it took: frames, observers, listeners, workers and
// its pond's memory. It sleeps while it cannot be seen, and where the
// reader asks for reduced motion, nothing moves until the reader stirs it.
import {table} from './core-table.js';
import {haveWebAssembly, loadCore} from './core-loader.js';
import {attachPointer} from './pointer.js';
import {createTimer} from './timer.js';
import {keepFitted} from './view-fit.js';

const cells = table.pictureSize;
// The core's tools (table.toolWords) and "erase", which is "walls" with
// the right button.
const tools = [...table.toolWords, 'erase'];
const fits = ['exact', 'contain', 'cover'];

// The element's own look, in its shadow root: a box of its own size (512 x
// 512 unless the page says otherwise), the view placed in it by
// view-fit.js, the keyboard's cursor and focus ring over the view, and
// what the page puts over the view in its "overlay" slot.
const style = `
:host {
  display: inline-block;
  position: relative;
  width: ${cells * table.viewScale}px;
  height: ${cells * table.viewScale}px;
  overflow: hidden;
  contain: size layout paint;
  --kiesel-teich-focus: #0060df;
}
:host([hidden]) { display: none; }
.view {
  position: absolute;
  left: 0;
  top: 0;
  width: ${cells}px;
  height: ${cells}px;
  transform-origin: 0 0;
  image-rendering: pixelated;
  user-select: none;
  -webkit-user-select: none;
  -webkit-touch-callout: none;
  -webkit-tap-highlight-color: transparent;
  outline: none;
}
:host([fit="contain"]) .view, :host([fit="cover"]) .view { image-rendering: auto; }
:host([interactive]) .view { touch-action: none; cursor: crosshair; }
:host(:not([interactive])) .view { pointer-events: none; }
.over {
  position: absolute;
  left: var(--view-left, 0);
  top: var(--view-top, 0);
  width: var(--view-size, 100%);
  height: var(--view-size, 100%);
  pointer-events: none;
}
.ring { display: none; box-sizing: border-box; outline: 2px solid var(--kiesel-teich-focus); outline-offset: -2px; }
.view:focus-visible ~ .ring { display: block; }
.cursor {
  display: none;
  position: absolute;
  left: calc(var(--view-left, 0px) + var(--cursor-x, 128) * var(--view-size, 512px) / ${cells});
  top: calc(var(--view-top, 0px) + var(--cursor-y, 128) * var(--view-size, 512px) / ${cells});
  width: calc(var(--view-size, 512px) / ${cells});
  height: calc(var(--view-size, 512px) / ${cells});
  outline: 2px solid #fff;
  box-shadow: 0 0 0 4px #000;
  pointer-events: none;
}
.view:focus-visible ~ .cursor { display: block; }
.loading {
  display: grid;
  place-content: center;
  justify-items: center;
  gap: 0.5em;
  padding: 1em;
  font: inherit;
  text-align: center;
  color: #0b3d4a;
  background: linear-gradient(135deg, #bfe9f0, #6fc9d8);
}
.loading[hidden] { display: none; }
.loading progress { width: min(12em, 80%); }
.unseen { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); }
slot[name="overlay"]::slotted(*) { pointer-events: auto; }
`;

// A whole number within 32 bits, as the scenario language takes them.
function int32(value, name) {
  if (typeof value !== 'number') {
    throw new TypeError(`${name} must be a number, not ${value === null ? 'null' : typeof value}`);
  }
  if (!Number.isInteger(value) || value < -2147483648 || value > 2147483647) {
    throw new RangeError(`${name} must be a 32-bit integer, not ${value}`);
  }
  return value;
}

// A GIF option as the runner checks it: a number from `least` to `most`,
// whole where `whole`.
function gifOption(value, name, least, most, whole) {
  if (typeof value !== 'number') {
    throw new TypeError(`${name} must be a number, not ${value === null ? 'null' : typeof value}`);
  }
  if (!(value >= least && value <= most) || (whole && !Number.isInteger(value))) {
    throw new RangeError(`${name} wants a number from ${least} to ${most}, not ${value}`);
  }
  return value;
}

function signalOption(signal, what) {
  if (signal !== undefined && !(signal instanceof AbortSignal)) {
    throw new TypeError(`${what} takes an AbortSignal as its signal`);
  }
}

/// The element's class, made where there is a DOM (see kiesel-teich.js).
export function makeKieselTeich(Base) {
  return class KieselTeich extends Base {
    static observedAttributes = ['picture', 'strength', 'damping', 'obstacle', 'background', 'tool',
      'interactive', 'paused', 'fit', 'position', 'description'];

    // The shadow root's parts.
    #view;
    #cursor;
    #loading;
    #loadingBar;
    #description;
    // While connected: what ends its listeners and observers, its timer,
    // input, runs and fit.
    #life = null;
    #timer = null;
    #input = null;
    #runs = null;
    #fit = () => {};
    #pond = null;
    #core = null;
    #ready;
    #readyResolve;
    #readyReject;
    // What was asked before the pond was there.
    #wanted = {};
    #picture = null;
    #pictures = new Map();
    #pictureLoad = null;
    #reflecting = false;
    // Whether the tool erases: "walls" to the core, its right button to the pointer.
    #erase = false;
    // Whether it can be seen: in view, in a tab shown.
    #seen = true;
    #drops = 0;
    #change = '';
    #context = null;
    #image = null;
    #rgba = null;
    // Device pixels a cell where the fit makes them whole, else 0; and the
    // pixels a cell the canvas holds. Where the two agree the browser shows
    // the canvas as it is, which costs less than scaling it up each frame.
    #fitScale = 0;
    #shownScale = 1;

    constructor() {
      super();
      this.#ready = new Promise((resolve, reject) => {
        this.#readyResolve = resolve;
        this.#readyReject = reject;
      });
      // A promise no one awaits must not report its failure as unhandled:
      // the `error` event tells it.
      this.#ready.catch(() => {});
      const root = this.attachShadow({mode: 'open', delegatesFocus: false});
      const sheet = document.createElement('style');
      sheet.textContent = style;
      this.#view = document.createElement('canvas');
      this.#view.className = 'view';
      this.#view.id = 'view';
      this.#view.part = 'view';
      this.#view.width = cells;
      this.#view.height = cells;
      this.#view.setAttribute('role', 'application');
      this.#view.setAttribute('aria-label', table.texts.pondLabel);
      this.#description = document.createElement('span');
      this.#description.id = 'description';
      this.#description.className = 'unseen';
      this.#view.setAttribute('aria-describedby', 'description');
      const ring = document.createElement('div');
      ring.className = 'over ring';
      this.#cursor = document.createElement('div');
      this.#cursor.className = 'cursor';
      this.#cursor.id = 'cursor';
      this.#loading = document.createElement('div');
      this.#loading.className = 'over loading';
      this.#loading.part = 'loading';
      this.#loading.setAttribute('role', 'status');
      this.#loadingBar = document.createElement('progress');
      const loadingText = document.createElement('span');
      loadingText.textContent = table.texts.loadingText;
      this.#loading.append(loadingText, this.#loadingBar);
      const overlay = document.createElement('div');
      overlay.className = 'over';
      const slot = document.createElement('slot');
      slot.name = 'overlay';
      overlay.append(slot);
      root.append(sheet, this.#view, ring, this.#cursor, this.#loading, overlay, this.#description);
    }

    // --- Life -------------------------------------------------------------------------

    connectedCallback() {
      if (this.#life) return;
      this.#life = new AbortController();
      const {signal} = this.#life;
      if (!this.#pond) this.setAttribute('aria-busy', 'true');
      this.#seen = !document.hidden;
      this.#view.tabIndex = this.interactive ? 0 : -1;
      this.#timer = createTimer({
        pond: () => this.#pond,
        slowMotion: () => this.slowMotion,
        show: () => this.#show(),
        seen: () => this.#seen && !document.hidden,
      }, {pausedChanged: () => this.#changed()});
      if (this.hasAttribute('paused')) this.#timer.setPaused(true);
      this.#input = attachPointer(this.#view, this.#cursor, {
        pond: () => this.#pond,
        taking: () => this.interactive,
        erasing: () => this.tool === 'erase',
        eraseAt: (pond, pointer, x, y) => this.#eraseAt(pond, pointer, x, y),
        changed: () => this.#stirred({byReader: true}),
        signal,
      });
      this.#fit = keepFitted(this, this.#view, cells, {
        options: () => ({fit: this.fit, position: this.position}),
        fitted: (scale) => this.#fitted(scale),
        signal,
      });
      // Out of view, or in a hidden tab, it runs no tick.
      const sight = new IntersectionObserver((entries) => {
        this.#seen = entries.at(-1).isIntersecting && !document.hidden;
        if (this.#seen) {
          this.#fit();
          this.#timer.wake();
        }
      });
      sight.observe(this);
      signal.addEventListener('abort', () => sight.disconnect(), {once: true});
      document.addEventListener('visibilitychange', () => {
        this.#timer.sleep();
        this.#timer.wake();
      }, {signal});
      this.#start(signal);
    }

    disconnectedCallback() {
      // Moved within the page, it is connected again at once and keeps its water.
      queueMicrotask(() => {
        if (!this.isConnected) this.destroy();
      });
    }

    /// Lets go of everything the element took: its frames, observers,
    /// listeners, workers and its pond's memory. Connected again, it starts
    /// afresh.
    destroy() {
      if (!this.#life) return;
      this.#life.abort();
      this.#life = null;
      this.#timer.stop();
      this.#runs?.cancelAll('the element went');
      this.#runs = null;
      this.#pictureLoad?.abort(new DOMException('The element went', 'AbortError'));
      this.#input.release();
      this.#pond?.free();
      this.#pond = null;
      this.#context = null;
      this.#image = null;
      this.#rgba = null;
      this.#pictures.clear();
      this.#loading.hidden = false;
      this.#ready = new Promise((resolve, reject) => {
        this.#readyResolve = resolve;
        this.#readyReject = reject;
      });
      this.#ready.catch(() => {});
    }

    async #start(signal) {
      try {
        if (!haveWebAssembly) throw new Error(table.texts.noWebAssemblyText);
        const core = await loadCore({
          progress: (received, total) => {
            this.#loadingBar.max = total;
            this.#loadingBar.value = received;
          },
        });
        if (signal.aborted) return;
        this.#core = core;
        this.#pond = core.newPond();
        this.#applyWanted();
        this.#input.catchUp();
        this.#loading.hidden = true;
        this.removeAttribute('aria-busy');
        this.#reflect();
        this.#show();
        this.#stirred();
        this.#readyResolve(this);
        this.dispatchEvent(new Event('ready'));
      } catch (error) {
        if (signal.aborted) return;
        const message = haveWebAssembly ? table.texts.loadFailedText : table.texts.noWebAssemblyText;
        this.#loading.firstChild.textContent = message;
        this.#loadingBar.hidden = true;
        this.removeAttribute('aria-busy');
        this.#readyReject(error);
        this.dispatchEvent(new CustomEvent('error', {detail: {message, reason: 'load', cause: error}}));
      }
    }

    // Plays and GIFs (runs.js), loaded when first asked for.
    async #loadRuns() {
      const {createRuns} = await import('./runs.js');
      if (!this.#life) throw new DOMException('The element went', 'AbortError');
      this.#runs ??= createRuns({pond: () => this.#pond, pictures: this.#pictures}, {
        played: () => {
          this.#reflect();
          this.#show();
          this.#stirred();
        },
      });
      return this.#runs;
    }

    // --- Showing --------------------------------------------------------------------

    #show() {
      const pond = this.#pond;
      if (!pond) return;
      const rgba = this.#shownPicture(pond);
      if (!rgba) return;
      if (rgba !== this.#rgba) {
        this.#rgba = rgba;
        this.#image = new ImageData(rgba, cells * this.#shownScale, cells * this.#shownScale);
      }
      this.#context ??= this.#view.getContext('2d', {alpha: false});
      this.#context.putImageData(this.#image, 0, 0);
    }

    // The shown picture at the scale the fit asks for, where the module has
    // it; a new scale sizes the canvas anew.
    #shownPicture(pond) {
      let scale = this.#fitScale >= 1 && this.#fitScale <= this.#core.largestShownScale ? this.#fitScale : 1;
      let rgba = pond.rgba(scale);
      if (!rgba && scale !== 1) {
        scale = 1;
        rgba = pond.rgba(1);
      }
      if (scale !== this.#shownScale) {
        this.#shownScale = scale;
        this.#view.width = cells * scale;
        this.#view.height = cells * scale;
        this.#rgba = null;
      }
      return rgba;
    }

    #fitted(scale) {
      if (scale !== this.#fitScale) {
        this.#fitScale = scale;
        this.#show();
      }
      const box = this.#view.getBoundingClientRect();
      const host = this.getBoundingClientRect();
      const border = getComputedStyle(this);
      this.style.setProperty('--view-left', `${box.left - host.left - parseFloat(border.borderLeftWidth)}px`);
      this.style.setProperty('--view-top', `${box.top - host.top - parseFloat(border.borderTopWidth)}px`);
      this.style.setProperty('--view-size', `${box.width}px`);
    }

    // Input or a call changed the pond: the water runs, and who listens
    // hears of drops and changes.
    #stirred({byReader = false} = {}) {
      const pond = this.#pond;
      if (!pond) return;
      this.#input.showCursor();
      this.#timer.wake({byReader});
      const drops = pond.drops();
      if (drops !== this.#drops) {
        const [x, y] = pond.lastDrop();
        const count = drops - this.#drops;
        this.#drops = drops;
        this.dispatchEvent(new CustomEvent('drop', {detail: {x, y, count}}));
      }
      this.#reflect();
    }

    // The attributes follow what the pond holds, and `change` tells of it.
    #reflect() {
      const pond = this.#pond;
      if (!pond) return;
      const settings = pond.settings();
      this.#reflecting = true;
      try {
        this.setAttribute('strength', String(settings.strength));
        this.setAttribute('damping', String(settings.damping));
        this.setAttribute('obstacle', table.obstacles[settings.obstacle].word);
        this.setAttribute('background', table.backgroundWords[settings.plainBackground ? 1 : 0]);
        this.setAttribute('tool', this.tool);
      } finally {
        this.#reflecting = false;
      }
      this.#changed();
    }

    #changed() {
      const pond = this.#pond;
      if (!pond) return;
      const {canUndo, canRedo, hasOwnPicture} = pond.state();
      const settings = pond.settings();
      const key = [settings.strength, settings.damping, settings.plainBackground, settings.obstacle,
        this.tool, this.#timer.paused, canUndo, canRedo, hasOwnPicture, JSON.stringify(pond.tank())].join();
      if (key === this.#change) return;
      this.#change = key;
      this.dispatchEvent(new Event('change'));
    }

    // --- Attributes and properties ------------------------------------------------

    attributeChangedCallback(name, old, value) {
      if (this.#reflecting || old === value) return;
      switch (name) {
        case 'picture':
          if (value === null || value === '') {
            this.picture = null;
          } else {
            this.picture = value;
          }
          break;
        case 'strength':
        case 'damping':
          if (value !== null && /^\s*-?\d+\s*$/.test(value)) this[name] = Number(value);
          break;
        case 'obstacle':
        case 'background':
        case 'tool':
          if (value !== null) this[name] = value;
          break;
        case 'paused':
          this.#timer?.setPaused(value !== null);
          break;
        case 'interactive':
          this.#view.tabIndex = value !== null ? 0 : -1;
          break;
        case 'fit':
        case 'position':
          this.#fit();
          break;
        case 'description':
          this.#description.textContent = value ?? '';
          break;
      }
    }

    #applyWanted() {
      const pond = this.#pond;
      const wanted = this.#wanted;
      const settings = pond.settings();
      if (wanted.strength !== undefined || wanted.damping !== undefined) {
        pond.changeSettings(wanted.strength ?? settings.strength, wanted.damping ?? settings.damping);
      }
      if (wanted.plain !== undefined) pond.setPlainBackground(wanted.plain);
      if (wanted.obstacle !== undefined) pond.setObstacle(wanted.obstacle);
      if (wanted.tool !== undefined) pond.setTool(wanted.tool);
      delete wanted.strength;
      delete wanted.damping;
      delete wanted.plain;
      delete wanted.obstacle;
      delete wanted.tool;
    }

    // Sets what the pond holds, or what it will hold once it is there.
    #set(change) {
      if (this.#pond) {
        change(this.#pond);
        if (this.#timer.paused) this.#pond.redraw();
        this.#show();
        this.#stirred();
      }
    }

    /// The radius of a drop in cells (1 to 50).
    get strength() {
      return this.#pond ? this.#pond.settings().strength : this.#wanted.strength ?? table.strength.start;
    }

    set strength(value) {
      const strength = Math.round(Number(value));
      if (!Number.isFinite(strength)) return;
      this.#wanted.strength = strength;
      this.#set((pond) => {
        pond.changeSettings(strength, pond.settings().damping);
        delete this.#wanted.strength;
      });
    }

    /// The damping in thousandths a step (0 to 100).
    get damping() {
      return this.#pond ? this.#pond.settings().damping : this.#wanted.damping ?? table.damping.start;
    }

    set damping(value) {
      const damping = Math.round(Number(value));
      if (!Number.isFinite(damping)) return;
      this.#wanted.damping = damping;
      this.#set((pond) => {
        pond.changeSettings(pond.settings().strength, damping);
        delete this.#wanted.damping;
      });
    }

    /// The obstacle, by its scenario word ("none", "square", "slit", "walls").
    get obstacle() {
      const mode = this.#pond ? this.#pond.settings().obstacle : this.#wanted.obstacle ?? table.startObstacle;
      return table.obstacles[mode].word;
    }

    set obstacle(word) {
      const mode = table.obstacles.findIndex((obstacle) => obstacle.word === word);
      if (mode < 0) return;
      this.#wanted.obstacle = mode;
      this.#set((pond) => {
        pond.setObstacle(mode);
        delete this.#wanted.obstacle;
      });
    }

    /// The background under the picture: "textured" or "plain".
    get background() {
      const plain = this.#pond ? this.#pond.settings().plainBackground
        : this.#wanted.plain ?? table.startPlainBackground;
      return table.backgroundWords[plain ? 1 : 0];
    }

    set background(word) {
      const index = table.backgroundWords.indexOf(word);
      if (index < 0) return;
      this.#wanted.plain = index === 1;
      this.#set((pond) => {
        pond.setPlainBackground(index === 1);
        delete this.#wanted.plain;
      });
    }

    /// What a press on the view does: "drops", "walls" (draws them),
    /// "erase" (erases them, as the right button does with "walls", and
    /// takes away a source, the probe or the screen it meets), or the
    /// tank's "sources", "probe" and "screen" (places and drags them).
    get tool() {
      const tool = this.#pond ? this.#pond.settings().tool : this.#wanted.tool ?? 0;
      return tool === 1 && this.#erase ? 'erase' : table.toolWords[tool];
    }

    set tool(word) {
      if (!tools.includes(word)) return;
      this.#erase = word === 'erase';
      const tool = this.#erase ? 1 : table.toolWords.indexOf(word);
      this.#wanted.tool = tool;
      this.#set((pond) => {
        pond.setTool(tool);
        delete this.#wanted.tool;
      });
      this.#reflect();
    }

    /// Whether the element takes the pointer and the keys.
    get interactive() {
      return this.hasAttribute('interactive');
    }

    set interactive(value) {
      this.toggleAttribute('interactive', Boolean(value));
    }

    /// Whether its timer stands.
    get paused() {
      return this.#timer ? this.#timer.paused : this.hasAttribute('paused');
    }

    set paused(value) {
      this.toggleAttribute('paused', Boolean(value));
    }

    /// Slow motion: the timer's ticks come this many times further apart
    /// (one of 1, 3, 10, 30, 100: table.slowMotions; 1 is full speed).
    get slowMotion() {
      const factor = Number(this.getAttribute('slow-motion'));
      return table.slowMotions.includes(factor) ? factor : 1;
    }

    set slowMotion(value) {
      this.setAttribute('slow-motion', String(value));
    }

    /// The ripple tank: {period, amplitude, phase, wave, edges, barrier:
    /// {x, slits, width, spacing}, sources: [{x, y}, …]}. The period and
    /// amplitude drive every source and the plane wave, the phase is that
    /// of sources placed from now on; `wave` is the plane wave's side
    /// ("none", "left", "top", "right", "bottom"), `edges` "mirroring" or
    /// "open"; the barrier stands while the obstacle is "barrier". Setting
    /// it takes what it names and leaves the rest; sources are placed by
    /// the "sources" tool. Null until the element is ready, and setting
    /// it does nothing then.
    get tank() {
      return this.#pond?.tank() ?? null;
    }

    set tank(value) {
      this.#set((pond) => {
        const now = pond.tank();
        const tank = {...now, ...value, barrier: {...now.barrier, ...value.barrier}};
        for (const number of [tank.period, tank.amplitude, tank.phase, ...Object.values(tank.barrier)]) {
          int32(number, 'a number of the tank');
        }
        if (!table.sideWords.includes(tank.wave)) tank.wave = now.wave;
        if (!table.edgeWords.includes(tank.edges)) tank.edges = now.edges;
        pond.setTank(tank);
      });
    }

    /// Whether the press just made with the "sources" tool placed none,
    /// because the most sources stand already (until the pointer's next
    /// event): a page says why in its own words.
    get sourceRefused() {
      return this.#pond?.sourceRefused() ?? false;
    }

    /// The probe: {x, y, ticks, heights}, its cell, the ticks it holds
    /// (its newest, at most 1,000,000) and its last heights (at most
    /// 1,000, an Int8Array, oldest first); null for none. Set {x, y} to place it
    /// there, recording afresh from the next tick, or null to take it away.
    get probe() {
      return this.#pond?.probe(1000) ?? null;
    }

    set probe(cell) {
      this.#instrument(false, cell && [cell.x, cell.y]);
    }

    /// The screen: {from: [x, y], to: [x, y], ticks, sums}, its ends, the
    /// ticks its mean is taken over and each cell's sum of squared heights
    /// (a Float64Array; the mean intensity is a sum over `ticks`); null for
    /// none. Set {from, to} to draw it, or null to take it away.
    get screen() {
      return this.#pond?.screen() ?? null;
    }

    set screen(line) {
      this.#instrument(true, line && [...line.from, ...line.to]);
    }

    #instrument(screen, cells) {
      this.#set((pond) => pond.placeInstrument(screen, cells?.map((cell) => int32(cell, 'a cell'))));
    }

    /// The probe's record as the runner's `probe` writes it: "tick,height"
    /// and a line a tick; '' without a probe.
    probeCsv() {
      return this.#loaded().instrumentCsv(false);
    }

    /// The screen's as the runner's `screen` writes it; '' without a screen.
    screenCsv() {
      return this.#loaded().instrumentCsv(true);
    }

    // The erase tool's press at view position (x, y): on a source, the
    // probe or the screen, it takes that away as its tool's right button
    // does, and the walls stay; returns whether it did.
    #eraseAt(pond, pointer, x, y) {
      const [cx, cy] = [x, y].map((v) => Math.floor(v / table.viewScale));
      const near = (x0, y0, x1 = x0, y1 = y0) => {
        // The distance from the line of cells from (x0, y0) to (x1, y1).
        const [dx, dy] = [x1 - x0, y1 - y0];
        const t = Math.max(0, Math.min(1, ((cx - x0) * dx + (cy - y0) * dy) / (dx * dx + dy * dy || 1)));
        return Math.hypot(x0 + t * dx - cx, y0 + t * dy - cy) <= table.grabRadius;
      };
      const probe = pond.probe(0);
      const screen = pond.screen();
      const tool = pond.tank().sources.some((source) => near(source.x, source.y)) ? 2 : probe && near(probe.x, probe.y) ? 3
        : screen && near(...screen.from, ...screen.to) ? 4 : 0;
      if (tool === 0) return false;
      pond.setTool(tool);
      pond.pointerDown(pointer, x, y, 2, false);
      pond.pointerUp(pointer);
      pond.setTool(1);
      return true;
    }

    /// How the view fits the element: "exact" (whole device pixels a cell,
    /// the default), "contain" or "cover".
    get fit() {
      const fit = this.getAttribute('fit');
      return fits.includes(fit) ? fit : 'exact';
    }

    set fit(value) {
      this.setAttribute('fit', String(value));
    }

    /// Where the view stands in a larger box, as CSS's object-position.
    get position() {
      return this.getAttribute('position') ?? 'center';
    }

    set position(value) {
      this.setAttribute('position', String(value));
    }

    /// Words for screen readers on what the view does (a hint).
    get description() {
      return this.getAttribute('description') ?? '';
    }

    set description(value) {
      this.setAttribute('description', String(value));
    }

    /// The picture under the water: an address (the attribute's), a Blob or
    /// File, an <img>, an ImageBitmap or a canvas; null for the built-in
    /// one. Setting it loads it; what cannot be loaded is an `error` event,
    /// and changes nothing.
    get picture() {
      return this.#picture;
    }

    set picture(source) {
      this.#picture = source ?? null;
      if (source === null || source === undefined || source === '') {
        this.#pictureLoad?.abort(new DOMException('Another picture was given', 'AbortError'));
        this.#ready.then(() => this.removePicture(), () => {});
        return;
      }
      this.loadPicture(source).catch((error) => {
        if (error.name === 'AbortError') return;
        this.dispatchEvent(new CustomEvent('error', {
          detail: {message: error.message, reason: error.reason ?? 'picture', cause: error},
        }));
      });
    }

    /// Puts the picture of `source` (as the picture property takes it)
    /// under the water, kept under `name` (its file's name unless given)
    /// for play()'s `picture NAME` lines; resolves once it shows, and
    /// rejects with a PictureError (its `reason` 'cross-origin',
    /// 'unreachable', 'http' or 'picture') or an AbortError when `signal`
    /// aborts or another picture is given first.
    async loadPicture(source, {name, signal} = {}) {
      signalOption(signal, 'loadPicture');
      if (typeof name !== 'undefined' && typeof name !== 'string') {
        throw new TypeError('loadPicture takes the name as a string');
      }
      this.#pictureLoad?.abort(new DOMException('Another picture was given', 'AbortError'));
      const load = new AbortController();
      this.#pictureLoad = load;
      const stop = () => load.abort(signal.reason);
      signal?.addEventListener('abort', stop);
      try {
        await this.#ready;
        load.signal.throwIfAborted();
        const {decodePicture} = await import('./picture-source.js');
        const decoded = await decodePicture(this.#core, source, {name, signal: load.signal});
        load.signal.throwIfAborted();
        this.#pictures.set(decoded.name, decoded.picture);
        this.#pond.putPicture(decoded.name, decoded.picture);
        if (this.#timer.paused) this.#pond.redraw();
        this.#show();
        this.#stirred();
        return decoded.name;
      } finally {
        signal?.removeEventListener('abort', stop);
        if (this.#pictureLoad === load) this.#pictureLoad = null;
      }
    }

    // --- Methods -------------------------------------------------------------------------

    /// Resolves to the element once it runs; rejects when it cannot load.
    get ready() {
      return this.#ready;
    }

    #loaded() {
      if (!this.#pond) throw new Error('The pond is not there yet: await its ready first');
      return this.#pond;
    }

    /// A drop at cell (x, y), 0..255 each, of `amplitude` (a click's when
    /// left out), with the strength in effect; whole numbers within 32 bits.
    drop(x, y, amplitude) {
      const pond = this.#loaded();
      const cell = [int32(x, 'x'), int32(y, 'y')];
      pond.drop(...cell, amplitude === undefined ? table.dropAmplitude : int32(amplitude, 'amplitude'));
      this.#stirred();
    }

    /// Calm water, as "Zurücksetzen"; ends a play in progress.
    reset() {
      const pond = this.#loaded();
      this.#runs?.cancelPlay('reset() calmed the water');
      pond.resetWater();
      if (this.#timer.paused) pond.redraw();
      this.#show();
      this.#stirred();
    }

    pause() {
      this.#loaded();
      this.paused = true;
    }

    resume() {
      this.#loaded();
      this.paused = false;
    }

    /// One tick, the timer standing.
    step() {
      this.#loaded();
      this.#reflecting = true;
      this.setAttribute('paused', '');
      this.#reflecting = false;
      this.#timer.step();
      this.#changed();
    }

    undo() {
      this.#set((pond) => pond.undo());
      this.#reflect();
    }

    redo() {
      this.#set((pond) => pond.redo());
      this.#reflect();
    }

    /// Removes every drawn wall ("Wände löschen").
    clearWalls() {
      this.#set((pond) => pond.clearWalls());
    }

    /// The built-in picture again in place of one's own.
    removePicture() {
      this.#pictureLoad?.abort(new DOMException('The picture was removed', 'AbortError'));
      this.#set((pond) => pond.removePicture());
    }

    /// Plays a scenario in the runner's language (text, or a file's bytes)
    /// on a fresh pond, which then takes this one's place; until then this
    /// pond runs on. Resolves to {frame, fields, missingPictures}: the shown
    /// picture as 256 x 256 RGB bytes and CurField then OldField as
    /// save-fields writes them. Rejects with "Zeile LINE: …" for a bad line
    /// (its `line` and `runnerMessage`), and with an AbortError when
    /// `signal` aborts, a newer play() begins or reset() calms the water
    /// first. `progress({done, total})` hears how far it is, `confirm(ticks)`
    /// may return a promise of whether to play so many ticks, and
    /// `withoutPictures` plays the pictures not loaded here as the texture.
    async play(scenario, {signal, progress, confirm, withoutPictures = false} = {}) {
      if (typeof scenario !== 'string' && !(scenario instanceof Uint8Array)) {
        throw new TypeError('play takes the scenario as a string or a Uint8Array');
      }
      signalOption(signal, 'play');
      await this.#ready;
      const runs = await this.#loadRuns();
      return runs.play(scenario, {signal, progress, confirm, withoutPictures});
    }

    /// The session at one instant: {scenario, frame, fields}, what was done
    /// since it began or a scenario was last played, and the picture and
    /// the fields as play() gives them for that scenario.
    async snapshot() {
      await this.#ready;
      return {scenario: this.#pond.scenario(), ...this.#pond.keepState()};
    }

    /// The GIF (a Uint8Array) that `kieselteich-cli --gif FILE --every EVERY
    /// --fps FPS --gif-from FROM` writes for the scenario, made in a worker
    /// on a pond of its own; the options as the runner's (1, 50 and 1 when
    /// left out), with its limits and errors.
    async gif(scenario, {every = 1, fps, from = 1, signal, progress} = {}) {
      if (typeof scenario !== 'string' && !(scenario instanceof Uint8Array)) {
        throw new TypeError('gif takes the scenario as a string or a Uint8Array');
      }
      signalOption(signal, 'gif');
      await this.#ready;
      const choice = {
        every: gifOption(every, 'every', 1, table.gifMostEvery, true),
        fps: gifOption(fps === undefined ? table.gifMostFps : fps, 'fps', table.gifLeastFps, table.gifMostFps, false),
        from: gifOption(from, 'from', 1, table.gifMostFrom, true),
      };
      const runs = await this.#loadRuns();
      const gif = await runs.makeGif(scenario, choice, {signal, progress});
      return new Uint8Array(await gif.arrayBuffer());
    }

    /// What saving the session writes: a scenario that opens at once in
    /// this state, however long it ran.
    savedScenario() {
      return this.#loaded().savedScenario();
    }

    /// The session so far as scenario text.
    get scenario() {
      return this.#pond ? this.#pond.scenario() : '';
    }

    /// Marks the start of a recorded stretch; returns its first tick.
    startRecording() {
      return this.#loaded().startRecording();
    }

    /// The stretch since startRecording() as a scenario, from the state at
    /// its start: its GIF is that scenario's from the stretch's first tick.
    recordingScenario() {
      return this.#loaded().recordingScenario();
    }

    /// Whether the GIF of a stretch from tick `from` to `ticks` holds a frame.
    recordingHasGifFrame(from, ticks) {
      return this.#loaded().core.recordingHasGifFrame(from, ticks);
    }

    /// Whether `file` (a Blob) begins as a PNG or JPEG does.
    async isPictureFile(file) {
      await this.#ready;
      const head = new Uint8Array(await file.slice(0, table.pictureSignatureBytes).arrayBuffer());
      return this.#core.isPicture(head);
    }

    /// The shown picture as a 256 x 256 PNG, the pixels save-frame writes.
    async toBlob() {
      await this.#ready;
      const canvas = document.createElement('canvas');
      canvas.width = cells;
      canvas.height = cells;
      const rgba = this.#pond.rgba(1);
      if (rgba) canvas.getContext('2d').putImageData(new ImageData(rgba, cells, cells), 0, 0);
      return new Promise((resolve, reject) => {
        canvas.toBlob((png) => (png ? resolve(png) : reject(new Error('No picture'))), 'image/png');
      });
    }

    /// Moves the keyboard's focus to the view.
    focus(options) {
      this.#view.focus(options);
    }

    get kernels() {
      return this.#core?.kernels ?? '';
    }

    /// Timer ticks and steps run since it started; none while the water is
    /// calm, the timer stands or it cannot be seen.
    get ticks() {
      return this.#timer?.ticks ?? 0;
    }

    /// The ticks its session has run.
    get sessionTicks() {
      return this.#pond?.sessionTicks() ?? 0;
    }

    get canUndo() {
      return this.#pond?.state().canUndo ?? false;
    }

    get canRedo() {
      return this.#pond?.state().canRedo ?? false;
    }

    get hasWalls() {
      return this.#pond?.state().hasWalls ?? false;
    }

    get hasOwnPicture() {
      return this.#pond?.state().hasOwnPicture ?? false;
    }

    /// Whether the session put a picture of one's own under the water,
    /// which a link of it cannot hold.
    get usedOwnPicture() {
      return this.#pond?.state().usedOwnPicture ?? false;
    }

    /// The bytes of memory the page's instance of the core holds.
    get memoryBytes() {
      return this.#core?.memoryBytes ?? 0;
    }

    /// The element's table: the program's controls, texts and limits.
    static get table() {
      return table;
    }
  };
}
