// Builds the page into one self-contained file, dist/floordraw-verify.html
// (its script, the worker's script and its style inlined: no request at
// load), and the Node programs the tests run: dist/oracle.mjs,
// dist/test/*.test.mjs and the browser's dist/test/browser/*.test.mjs; and the
// benchmarks, dist/bench/*.mjs.
import * as esbuild from 'esbuild';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, 'dist');
mkdirSync(join(dist, 'test/browser'), { recursive: true });

async function bundle(entry, options = {}) {
  const result = await esbuild.build({
    entryPoints: [join(here, entry)],
    bundle: true,
    write: false,
    format: 'esm',
    target: 'es2020',
    legalComments: 'none',
    ...options,
  });
  return result.outputFiles[0].text;
}

async function page() {
  if (!existsSync(join(here, 'src/page.ts'))) return;
  // Two workers: a verification need not set up the curve's tables.
  const worker = await bundle('src/worker.ts', { format: 'iife', minify: true, platform: 'browser' });
  const beacon = await bundle('src/beacon-worker.ts', { format: 'iife', minify: true, platform: 'browser' });
  const script = await bundle('src/page.ts', {
    minify: true,
    platform: 'browser',
    define: { WORKER_SOURCE: JSON.stringify(worker), BEACON_WORKER_SOURCE: JSON.stringify(beacon) },
  });
  const style = readFileSync(join(here, 'src/page.css'), 'utf8');
  // A "</script" inside the bundle would end the element early.
  const safe = script.replace(/<\/(script)/gi, '<\\/$1');
  const html = readFileSync(join(here, 'src/page.html'), 'utf8')
    .replace('/*STYLE*/', () => style)
    .replace('/*SCRIPT*/', () => safe);
  writeFileSync(join(dist, 'floordraw-verify.html'), html);
}

async function node(entry, out, options = {}) {
  writeFileSync(join(dist, out), await bundle(entry, { platform: 'node', sourcemap: 'inline', ...options }));
}

await page();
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
