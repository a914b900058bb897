// Builds the page into one self-contained file (its script, the workers'
// scripts and its style inlined: no request at load), and the Node programs
// the tests run: dist/oracle.mjs, dist/test/*.test.mjs and the browser's
// dist/test/browser/*.test.mjs; and the benchmarks, dist/bench/*.mjs.
//
// The page comes twice. dist/floordraw-verify.html is the release, with its
// SHA-256 beside it in sha256sum's format: its policy runs only the inline
// script and style whose hashes it names, and lets it reach https: alone.
// dist/test/floordraw-verify-test.html is the same page for the browser's
// tests: it also takes relays and their timeout from its address, and may ask
// a relay on this machine over http.
//
// Usage: node build.mjs [--out DIR] [--page-only]. The same sources give the
// same bytes wherever they are built.
import * as esbuild from 'esbuild';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const { values: args } = parseArgs({ options: { out: { type: 'string' }, 'page-only': { type: 'boolean' } } });
const dist = args.out ? resolve(args.out) : join(here, 'dist');
mkdirSync(join(dist, 'test/browser'), { recursive: true });

async function bundle(entry, options = {}) {
  const result = await esbuild.build({
    entryPoints: [join(here, entry)],
    absWorkingDir: here,
    bundle: true,
    write: false,
    format: 'esm',
    target: 'es2020',
    legalComments: 'none',
    ...options,
  });
  return result.outputFiles[0].text;
}

// The program's version, from the top CMakeLists.txt's project().
function version() {
  const cmake = readFileSync(join(here, '../CMakeLists.txt'), 'utf8');
  const found = /^project\(\s*floordraw\s+VERSION\s+([0-9.]+)/m.exec(cmake);
  if (!found) throw new Error('no "project(floordraw VERSION ...)" in CMakeLists.txt');
  return found[1];
}

// A policy source naming an inline element's text by its hash. The parser
// turns CR LF into LF before the browser hashes the text, so a CR would make
// the hash name other bytes.
function hashSource(text) {
  if (text.includes('\r')) throw new Error('an inline script or style holds a CR');
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

async function page(forTests) {
  // Two workers: a verification need not set up the curve's tables.
  const worker = await bundle('src/worker.ts', { format: 'iife', minify: true, platform: 'browser' });
  const beacon = await bundle('src/beacon-worker.ts', { format: 'iife', minify: true, platform: 'browser' });
  const script = await bundle('src/page.ts', {
    minify: true,
    platform: 'browser',
    define: {
      WORKER_SOURCE: JSON.stringify(worker),
      BEACON_WORKER_SOURCE: JSON.stringify(beacon),
      TEST_BUILD: String(forTests),
    },
  });
  // A "</script" inside the bundle would end the element early.
  const safe = script.replace(/<\/(script)/gi, '<\\/$1');
  const style = readFileSync(join(here, 'src/page.css'), 'utf8');
  // The workers start from blob: addresses (worker-src); nothing else runs.
  const policy = [
    "default-src 'none'",
    `script-src ${hashSource(safe)}`,
    'worker-src blob:',
    `style-src ${hashSource(style)}`,
    'img-src data:',
    `connect-src https:${forTests ? ' http://localhost:* http://127.0.0.1:*' : ''}`,
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
  const template = readFileSync(join(here, 'src/page.html'), 'utf8');
  for (const mark of ['{{POLICY}}', '{{VERSION}}', '/*STYLE*/', '/*SCRIPT*/'])
    if (template.split(mark).length !== 2) throw new Error(`page.html must hold ${mark} once`);
  return template
    .replace('{{POLICY}}', () => policy)
    .replace('{{VERSION}}', () => version())
    .replace('/*STYLE*/', () => style)
    .replace('/*SCRIPT*/', () => safe);
}

async function pages() {
  const release = await page(false);
  writeFileSync(join(dist, 'floordraw-verify.html'), release);
  const sum = createHash('sha256').update(release, 'utf8').digest('hex');
  writeFileSync(join(dist, 'floordraw-verify.html.sha256'), `${sum}  floordraw-verify.html\n`);
  writeFileSync(join(dist, 'test/floordraw-verify-test.html'), await page(true));
}

async function node(entry, out, options = {}) {
  writeFileSync(join(dist, out), await bundle(entry, { platform: 'node', sourcemap: 'inline', ...options }));
}

if (existsSync(join(here, 'src/page.ts'))) await pages();
if (!args['page-only']) {
  if (existsSync(join(here, 'tools/oracle.ts'))) await node('tools/oracle.ts', 'oracle.mjs');
  for (const [folder, suffix] of [['test', '.test.ts'], ['bench', '.ts']]) {
    if (!existsSync(join(here, folder))) continue;
    mkdirSync(join(dist, folder), { recursive: true });
    for (const name of readdirSync(join(here, folder), { withFileTypes: true })) {
      if (name.isFile() && name.name.endsWith(suffix))
        await node(join(folder, name.name), join(folder, name.name.replace(/\.ts$/, '.mjs')));
    }
  }
  // The browser's tests drive chromium through puppeteer, left to Node to load.
  for (const name of readdirSync(join(here, 'test/browser'), { withFileTypes: true })) {
    if (name.isFile() && name.name.endsWith('.test.ts'))
      await node(join('test/browser', name.name), join('test/browser', name.name.replace(/\.ts$/, '.mjs')), {
        external: ['puppeteer-core'],
      });
  }
}
