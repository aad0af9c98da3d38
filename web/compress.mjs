// Writes FILE.gz and FILE.br beside each of a site's files that compress
// (scripts, styles, pages, tables, WebAssembly, scenarios), as a server
// sends them to browsers that take them (web/serve.py, and any server set
// to serve such files when they are there).
//   node compress.mjs FOLDER FILE...
import {readFile, writeFile} from 'node:fs/promises';
import path from 'node:path';
import zlib from 'node:zlib';

const compressible = new Set(['.html', '.js', '.css', '.json', '.wasm', '.txt', '.svg']);

const [folder, ...files] = process.argv.slice(2);
if (!folder) {
  console.error('usage: node compress.mjs FOLDER FILE...');
  process.exit(2);
}
for (const file of files) {
  if (!compressible.has(path.extname(file))) continue;
  const name = path.join(folder, file);
  const bytes = await readFile(name);
  await writeFile(`${name}.gz`, zlib.gzipSync(bytes, {level: 9}));
  await writeFile(`${name}.br`, zlib.brotliCompressSync(bytes, {
    params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length},
  }));
}
