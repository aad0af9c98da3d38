// A scenario as a link: the page's address with `#s=` and the scenario's
// UTF-8 text compressed with raw DEFLATE, in base64url without padding, so
// that a link holds a whole session and opening it plays it again.

const marker = '#s=';

/// A link that does not hold a scenario it can give back.
export class DamagedLink extends Error {}

function base64url(bytes) {
  // In pieces: String.fromCharCode takes only so many arguments.
  const piece = 0x8000;
  let binary = '';
  for (let start = 0; start < bytes.length; start += piece) {
    binary += String.fromCharCode(...bytes.subarray(start, start + piece));
  }
  return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) {
    throw new DamagedLink('not base64url');
  }
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  return Uint8Array.from(binary, (character) => character.charCodeAt(0));
}

/// The link to `text` from the page at `address` (any fragment of it dropped).
export async function scenarioLink(text, address) {
  const compressed = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const bytes = new Uint8Array(await new Response(compressed).arrayBuffer());
  return `${address.split('#')[0]}${marker}${base64url(bytes)}`;
}

/// Whether the fragment `hash` (as location.hash gives it) holds a scenario.
export function holdsScenario(hash) {
  return hash.startsWith(marker);
}

/// The scenario's bytes in the fragment `hash`, at most `mostBytes` of them:
/// a reader needs no more to know that a longer one is too long, and a link
/// made to unpack into gigabytes unpacks no further. Throws DamagedLink.
export async function linkScenario(hash, mostBytes) {
  const compressed = fromBase64url(hash.slice(marker.length));
  const inflater = new DecompressionStream('deflate-raw');
  const writer = inflater.writable.getWriter();
  // Written while read: a stream that is not read takes no more.
  writer.write(compressed).catch(() => {});
  writer.close().catch(() => {});
  const reader = inflater.readable.getReader();
  const parts = [];
  let size = 0;
  try {
    while (size < mostBytes) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
    }
  } catch (error) {
    throw new DamagedLink(`not raw DEFLATE: ${error.message}`);
  }
  if (size >= mostBytes) reader.cancel().catch(() => {});
  const bytes = new Uint8Array(Math.min(size, mostBytes));
  let at = 0;
  for (const part of parts) {
    const taken = part.subarray(0, bytes.length - at);
    bytes.set(taken, at);
    at += taken.length;
  }
  return bytes;
}
