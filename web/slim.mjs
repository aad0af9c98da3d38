// Writes a module as the site and the package deliver it: without its
// comments and the indentation of its lines, every line where it was, so
// that a browser's messages name the source's own lines. The comments are
// for the reader of the repository; the page's first load is smaller by
// about a third without them. Found by acorn's tokenizer (Debian's, which
// emscripten needs anyway), so that nothing in a string is touched. A
// style sheet or a page loses its comments and indentation alike, found by
// their plain grammar (neither of ours has a comment's marks in a string,
// nor a <pre>).
//   node slim.mjs SOURCE OUTPUT
import {readFile, writeFile} from 'node:fs/promises';
import {createRequire} from 'node:module';

// Debian's acorn lies outside node's own search path unless NODE_PATH names
// it, as scripts/web.sh does.
const require = createRequire(import.meta.url);
function loadAcorn() {
  try {
    return require('acorn');
  } catch {
    return require('/usr/share/nodejs/acorn');
  }
}
const acorn = loadAcorn();

const [source, output] = process.argv.slice(2);
if (!source || !output) {
  console.error('usage: node slim.mjs SOURCE OUTPUT');
  process.exit(2);
}
const text = await readFile(source, 'utf8');

// A style sheet's or a page's comments (their lines kept) and indentation.
function slimmed(marks) {
  return text.replace(marks, (comment) => comment.replace(/[^\n]/g, ''))
    .split('\n').map((line) => line.trim()).join('\n');
}
if (source.endsWith('.css') || source.endsWith('.html')) {
  await writeFile(output, slimmed(source.endsWith('.css') ? /\/\*[\s\S]*?\*\//g : /<!--[\s\S]*?-->/g));
  process.exit(0);
}

// The ranges to leave out (comments) and to leave alone (template strings,
// whose every character counts).
const comments = [];
const templates = [];
for (const token of acorn.tokenizer(text, {
  ecmaVersion: 'latest', sourceType: 'module', onComment: (block, body, start, end) => comments.push([start, end]),
})) {
  if (token.type.label === 'template') templates.push([token.start, token.end]);
}
const inside = (ranges, at) => ranges.some(([start, end]) => at >= start && at < end);

let kept = '';
let from = 0;
for (const [start, end] of comments) {
  kept += text.slice(from, start) + text.slice(start, end).replace(/[^\n]/g, '');
  from = end;
}
kept += text.slice(from);

// Positions are the source's wherever no comment came before on the line;
// templates' are kept by measuring in the text without comments alike.
const keptTemplates = [];
for (const [start, end] of templates) {
  const removed = comments.filter(([, commentEnd]) => commentEnd <= start)
    .reduce((total, [commentStart, commentEnd]) =>
      total + text.slice(commentStart, commentEnd).replace(/\n/g, '').length, 0);
  keptTemplates.push([start - removed, end - removed]);
}
const lines = [];
let at = 0;
for (const line of kept.split('\n')) {
  const alone = inside(keptTemplates, at) || inside(keptTemplates, at + line.length - 1);
  lines.push(alone ? line : line.trim());
  at += line.length + 1;
}
await writeFile(output, lines.join('\n'));
