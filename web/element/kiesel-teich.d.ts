// Types of <kiesel-teich>, the water ripples of Kieselteich as an element.

/** A picture the element can lie the water over. */
export type KieselTeichPicture = string | URL | Blob | HTMLImageElement | ImageBitmap | HTMLCanvasElement | OffscreenCanvas;

/** The obstacles, by their scenario words. */
export type KieselTeichObstacle = 'none' | 'square' | 'slit' | 'walls' | 'barrier';

/** What a press on the water does. */
export type KieselTeichTool = 'drops' | 'walls' | 'erase' | 'sources' | 'probe' | 'screen';

/** The ripple tank's settings. */
export interface KieselTeichTank {
  /** Ticks a period of every source and the plane wave, 4 to 1,000. */
  period: number;
  /** Their amplitude, 1 to 60. */
  amplitude: number;
  /** The phase of sources placed from now on, 0 to 359 degrees. */
  phase: number;
  /** The side a plane wave enters from. */
  wave: 'none' | 'left' | 'top' | 'right' | 'bottom';
  edges: 'mirroring' | 'open';
  /** The barrier's column, its one or two slits, their width and spacing in cells. */
  barrier: {x: number; slits: number; width: number; spacing: number};
  /** The steady sources' cells (read only: the "sources" tool places them). */
  readonly sources: ReadonlyArray<{x: number; y: number}>;
}

/** The tank's probe: its cell, the ticks it recorded, its last heights (oldest first). */
export interface KieselTeichProbe {
  x: number;
  y: number;
  ticks: number;
  heights: Int8Array;
}

/** The tank's screen: its ends, the ticks its mean is over, each cell's sum of squared heights. */
export interface KieselTeichScreen {
  from: [number, number];
  to: [number, number];
  ticks: number;
  sums: Float64Array;
}

/** How the view fits the element's box. */
export type KieselTeichFit = 'exact' | 'contain' | 'cover';

/** The state of a pond: the shown picture and both height fields. */
export interface KieselTeichState {
  /** 256 x 256 pixels of red, green and blue, row by row from the top. */
  frame: Uint8Array;
  /** CurField, then OldField: 65,536 signed bytes each (x + 256 y). */
  fields: Uint8Array;
}

export interface KieselTeichPlayed extends KieselTeichState {
  /** The pictures a scenario played without (withoutPictures) showed as the built-in one. */
  missingPictures: string[];
}

export interface KieselTeichSnapshot extends KieselTeichState {
  /** What was done, in the runner's scenario language. */
  scenario: string;
}

export interface KieselTeichProgress {
  /** Ticks played so far. */
  done: number;
  /** The scenario's ticks, or -1 while they are not known yet. */
  total: number;
}

export interface KieselTeichPlayOptions {
  signal?: AbortSignal;
  progress?: (progress: KieselTeichProgress) => void;
  /** Asked once a scenario's ticks are known; resolving to false ends the play. */
  confirm?: (ticks: number) => Promise<boolean> | undefined;
  /** Pictures the scenario names that are not loaded play as the built-in one. */
  withoutPictures?: boolean;
}

export interface KieselTeichGifOptions {
  /** Every how manyth tick's frame (1 to 1,000,000,000; 1). */
  every?: number;
  /** Frames a second (0.01 to 50; 50). */
  fps?: number;
  /** The first tick whose frame may be kept (1). */
  from?: number;
  signal?: AbortSignal;
  progress?: (progress: KieselTeichProgress) => void;
}

/** Why a picture cannot be had. */
export interface KieselTeichPictureError extends Error {
  name: 'PictureError';
  reason: 'cross-origin' | 'unreachable' | 'http' | 'picture';
}

export interface KieselTeichErrorDetail {
  /** What is wrong, in German, to show as it is. */
  message: string;
  reason: 'load' | 'cross-origin' | 'unreachable' | 'http' | 'picture';
  cause?: unknown;
}

export interface KieselTeichDropDetail {
  /** The cell of the last pebble dropped, 0 to 255 each. */
  x: number;
  y: number;
  /** The pebbles dropped since the last event. */
  count: number;
}

export interface KieselTeichEventMap extends HTMLElementEventMap {
  ready: Event;
  error: CustomEvent<KieselTeichErrorDetail>;
  drop: CustomEvent<KieselTeichDropDetail>;
  change: Event;
}

/** The element <kiesel-teich> is, where there is a DOM. */
export declare class KieselTeichElement extends HTMLElement {
  /** The picture under the water; null for the built-in one. */
  picture: KieselTeichPicture | null;
  /** The radius of a drop in cells, 1 to 50. */
  strength: number;
  /** The damping in thousandths a step, 0 to 100. */
  damping: number;
  obstacle: KieselTeichObstacle;
  background: 'textured' | 'plain';
  tool: KieselTeichTool;
  /** Whether it takes the pointer and the keys. */
  interactive: boolean;
  paused: boolean;
  /** The timer's ticks this many times further apart: 1, 3, 10, 30 or 100. */
  slowMotion: number;
  /** The ripple tank (null until ready); setting it changes what the object names. */
  get tank(): KieselTeichTank | null;
  set tank(value: Partial<Omit<KieselTeichTank, 'sources'>>);
  /** Whether the press just made with the "sources" tool placed none: the most stand already. */
  readonly sourceRefused: boolean;
  /** The probe, or null; set a cell to place it, null to take it away. */
  get probe(): KieselTeichProbe | null;
  set probe(cell: {x: number; y: number} | null);
  /** The screen, or null; set its ends to draw it, null to take it away. */
  get screen(): KieselTeichScreen | null;
  set screen(line: {from: [number, number]; to: [number, number]} | null);
  fit: KieselTeichFit;
  /** Where the view stands in a larger box, as CSS's object-position. */
  position: string;
  /** Words for screen readers on what a press does. */
  description: string;

  /** Resolves to the element once it runs; rejects when it cannot load. */
  readonly ready: Promise<this>;
  /** "simd128" or "plain"; empty while it loads. */
  readonly kernels: string;
  /** Timer ticks and steps run since it started. */
  readonly ticks: number;
  /** The ticks its session has run. */
  readonly sessionTicks: number;
  /** The session so far, in the runner's scenario language. */
  readonly scenario: string;
  readonly canUndo: boolean;
  readonly canRedo: boolean;
  readonly hasWalls: boolean;
  readonly hasOwnPicture: boolean;
  readonly usedOwnPicture: boolean;
  /** The bytes of memory the page's instance of the core holds. */
  readonly memoryBytes: number;

  /** A drop at cell (x, y) with the strength in effect; amplitude 16 unless given. */
  drop(x: number, y: number, amplitude?: number): void;
  /** Calm water. */
  reset(): void;
  pause(): void;
  resume(): void;
  /** One tick, the timer standing. */
  step(): void;
  undo(): void;
  redo(): void;
  clearWalls(): void;
  removePicture(): void;
  /** Puts a picture under the water, kept under `name` for scenarios' `picture` lines. */
  loadPicture(source: KieselTeichPicture, options?: {name?: string; signal?: AbortSignal}): Promise<string>;
  /** Plays a scenario on a fresh pond, which then takes this one's place. */
  play(scenario: string | Uint8Array, options?: KieselTeichPlayOptions): Promise<KieselTeichPlayed>;
  snapshot(): Promise<KieselTeichSnapshot>;
  /** The GIF kieselteich-cli --gif writes for the scenario, byte for byte. */
  gif(scenario: string | Uint8Array, options?: KieselTeichGifOptions): Promise<Uint8Array>;
  /** What saving the session writes: a scenario that opens at once in this state. */
  savedScenario(): string;
  /** The probe's record as the runner's `probe` writes it; '' without one. */
  probeCsv(): string;
  /** The screen's record as the runner's `screen` writes it; '' without one. */
  screenCsv(): string;
  /** Marks the start of a recorded stretch; returns its first tick. */
  startRecording(): number;
  /** The stretch since startRecording() as a scenario from the state at its start. */
  recordingScenario(): string;
  recordingHasGifFrame(from: number, ticks: number): boolean;
  isPictureFile(file: Blob): Promise<boolean>;
  /** The shown picture as a 256 x 256 PNG. */
  toBlob(): Promise<Blob>;
  /** Lets go of everything it took; connected again, it starts afresh. */
  destroy(): void;

  addEventListener<K extends keyof KieselTeichEventMap>(type: K,
    listener: (this: KieselTeichElement, event: KieselTeichEventMap[K]) => unknown,
    options?: boolean | AddEventListenerOptions): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject,
    options?: boolean | AddEventListenerOptions): void;
}

/** The element's class, defined at import where there is a DOM; undefined elsewhere. */
export declare const KieselTeich: typeof KieselTeichElement | undefined;

/** The element's name, "kiesel-teich". */
export declare const tagName: 'kiesel-teich';

/** Defines <kiesel-teich> unless defined; undefined where there is no DOM. */
export declare function defineKieselTeich(registry?: CustomElementRegistry): typeof KieselTeichElement | undefined;

declare global {
  interface HTMLElementTagNameMap {
    'kiesel-teich': KieselTeichElement;
  }
}
