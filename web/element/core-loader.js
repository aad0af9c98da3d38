// Fetching and starting the core: the SIMD128 module where the engine has
// WebAssembly SIMD, the plain one otherwise or when ?kernels=plain asks for
// it. The page starts one instance; its worker (core-worker.js) starts
// another of the same module from the code the page fetched.
import {Pond} from './pond-core.js';

// A module of one function returning a SIMD value: valid only where the
// engine has WebAssembly SIMD.
const simdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // type: () -> v128
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b, // i32.const 0, i8x16.splat
]);

/// Whether this engine runs WebAssembly at all.
export const haveWebAssembly = typeof WebAssembly === 'object';

// The module's code, fetched here so that `progress(received, total)` can
// tell how much of it has come, where the server says how much there is.
async function fetchCode(url, progress) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  const total = Number(response.headers.get('content-length'));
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

// Starts an instance of the module named `name` from its code `wasm`.
async function startCore({name, wasm}) {
  const {default: makeCore} = await import(`./${name}.js`);
  return makeCore({wasmBinary: wasm});
}

/// Fetches and starts the core; resolves to its Pond. Needs WebAssembly.
export async function loadPond({progress = () => {}} = {}) {
  const plain = new URLSearchParams(location.search).get('kernels') === 'plain';
  const name = WebAssembly.validate(simdProbe) && !plain ? 'kieselteich-core' : 'kieselteich-core-plain';
  const code = {name, wasm: await fetchCode(`./${name}.wasm`, progress), plain};
  return new Pond(await startCore(code), code);
}

/// Starts another instance of the core a Pond runs on, from its `code`
/// (Pond.code): for the worker.
export async function startPond(code) {
  return new Pond(await startCore(code), code);
}
