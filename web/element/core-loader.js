// Fetching and starting the core: once a page, however many elements it
// has, which all run their ponds in the one instance. The SIMD128 flavour
// where the engine has WebAssembly SIMD and exceptions, the plain one
// otherwise or when the page's address asks for it (?kernels=plain). The tools module (the
// picture decoder and the GIF encoder) is fetched and compiled when a
// picture or a GIF is first asked for, once too, and each job of the worker
// starts an instance of it from the compiled module.
import {Core} from './pond-core.js';

// A module of one function returning a SIMD value: valid only where the
// engine has WebAssembly SIMD.
const simdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // type: () -> v128
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b, // i32.const 0, i8x16.splat
]);
// A module of one function with a try block: valid only where the engine
// has WebAssembly's exceptions, which the SIMD128 flavour is built with.
const exceptionsProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // type: () -> ()
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x06, 0x40, 0x19, 0x0b, 0x0b, // try, catch_all, end
]);

// Each module's glue (an ES module exporting its factory) and code, by
// flavour. The glue is imported by name, so that a bundler follows it.
const modules = {
  'core': {glue: () => import('./kieselteich-core.js'), wasm: 'kieselteich-core.wasm'},
  'core-plain': {glue: () => import('./kieselteich-core-plain.js'), wasm: 'kieselteich-core-plain.wasm'},
  'tools': {glue: () => import('./kieselteich-tools.js'), wasm: 'kieselteich-tools.wasm'},
  'tools-plain': {glue: () => import('./kieselteich-tools-plain.js'), wasm: 'kieselteich-tools-plain.wasm'},
};

/// Whether this engine runs WebAssembly at all.
export const haveWebAssembly = typeof WebAssembly === 'object';

// Whether the plain kernels run here: asked for, or no SIMD.
function plainKernels() {
  const asked = typeof location === 'object' &&
    new URLSearchParams(location.search).get('kernels') === 'plain';
  return asked || !WebAssembly.validate(simdProbe) || !WebAssembly.validate(exceptionsProbe);
}

// The code of `file`, fetched beside this module, so that `progress(received,
// total)` can tell how much of it has come where the server says how much
// there is (a compressed answer's length is not its code's).
async function fetchCode(file, progress) {
  const response = await fetch(new URL(file, import.meta.url));
  if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
  const total = response.headers.get('content-encoding') ? 0
    : Number(response.headers.get('content-length'));
  if (!response.body || !(total > 0)) return response.arrayBuffer();
  const parts = [];
  const reader = response.body.getReader();
  for (let received = 0; ;) {
    const {done, value} = await reader.read();
    if (done) break;
    parts.push(value);
    received += value.length;
    progress(Math.min(received, total), total);
  }
  return new Blob(parts).arrayBuffer();
}

// The flavour's code, compiled: what a worker starts an instance from.
async function compile(flavour, plain, progress = () => {}) {
  const module = await WebAssembly.compile(await fetchCode(modules[flavour].wasm, progress));
  return {flavour, plain, module};
}

/// Starts an instance of the module `code` ({flavour, plain, module}: its
/// name, whether it runs the plain kernels, its compiled code) as a Core.
export async function startCore(code) {
  const {default: makeModule} = await modules[code.flavour].glue();
  const instance = await new Promise((resolve, reject) => {
    makeModule({
      instantiateWasm(imports, started) {
        WebAssembly.instantiate(code.module, imports)
          .then((running) => started(running, code.module), reject);
        return {};
      },
    }).then(resolve, reject);
  });
  return new Core(instance, code);
}

let core = null;
// Who hears how far the core's code has come, while it loads.
let hearers = null;

/// The page's one Core, fetched and started at the first call; every call
/// resolves to the same. `progress(received, total)` hears how much of its
/// code has come while it loads. Needs WebAssembly.
export function loadCore({progress} = {}) {
  if (!core) {
    const plain = plainKernels();
    hearers = new Set();
    core = compile(plain ? 'core-plain' : 'core', plain, (received, total) => {
      for (const hear of hearers ?? []) hear(received, total);
    }).then(startCore);
    // One that failed is tried again at the next call.
    core.then(() => {
      hearers = null;
    }, () => {
      hearers = null;
      core = null;
    });
  }
  if (progress) hearers?.add(progress);
  return core;
}

let tools = null;

/// The tools module's code for the worker, compiled once: the flavour of
/// the page's core.
export function toolsCode(pageCore) {
  if (!tools) {
    const {plain} = pageCore.code;
    tools = compile(plain ? 'tools-plain' : 'tools', plain);
    tools.catch(() => {
      tools = null;
    });
  }
  return tools;
}
