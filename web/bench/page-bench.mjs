// Prints the page's figures: its size, and the time from a click on 验证 to
// the verdict shown in headless chromium for genuine records of 10^5 and 10^6
// winners, beside the same records through the Node oracle (the page's logic
// under Node) and tools/verify_draw.py. Not a test: nothing here fails on a
// slow machine. Usage: node web/bench/page-bench.mjs (after node build.mjs)
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, statSync, writeFileSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const root = join(web, '..');
const html = join(web, 'dist/floordraw-verify.html');
const oracle = join(web, 'dist/oracle.mjs');
const RUNS = 3;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(0).padStart(6)} ms`;

function wall(run) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const start = process.hrtime.bigint();
    run();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

console.log(`page: ${(statSync(html).size / 1024).toFixed(1)} KB (${statSync(html).size} bytes), one file`);

const work = mkdtempSync(join(tmpdir(), 'floordraw-bench-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: join(work, 'profile'),
  args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  for (const [count, bar] of [[100_000, 1000], [1_000_000, 5000]]) {
    const file = join(work, `record-${count}.txt`);
    writeFileSync(file, execFileSync('python3', [join(web, 'test/browser/make_record.py'), '1', '2000000000',
      String(count), 'drand quicknet 第 1000 轮的 randomness', 'fe290beca10872ef2fb164d2aa4442de4566183ec51c56ff3cd603d930e54fdd'],
    { maxBuffer: 1 << 28 }));
    const text = readFileSync(file, 'utf8');
    const page = await browser.newPage();
    await page.goto(pathToFileURL(html).href, { waitUntil: 'load' });
    await page.$eval('#record', (area, t) => { area.value = t; }, text);
    const times = [];
    let heading = '';
    let held = 0;
    for (let i = 0; i < RUNS; i++) {
      const shown = await page.evaluate(() => new Promise((resolve) => {
        const verdict = document.getElementById('verdict');
        // The page's own thread: how long it was held at a stretch.
        let longest = 0;
        const tasks = new PerformanceObserver((list) => {
          for (const task of list.getEntries()) longest = Math.max(longest, task.duration);
        });
        tasks.observe({ type: 'longtask' });
        const start = performance.now();
        const seen = new MutationObserver(() => {
          if (verdict.hidden || document.getElementById('run').disabled) return;
          seen.disconnect();
          // Drawn, not just put in the document.
          requestAnimationFrame(() => setTimeout(() => {
            tasks.disconnect();
            resolve([performance.now() - start, verdict.textContent, longest]);
          }, 0));
        });
        seen.observe(verdict, { attributes: true, childList: true });
        document.getElementById('run').click();
      }));
      times.push(shown[0]);
      heading = shown[1];
      held = Math.max(held, shown[2]);
    }
    await page.close();
    const inPage = median(times);
    const python = wall(() => execFileSync('python3', [join(root, 'tools/verify_draw.py'), file]));
    const bytes = readFileSync(file);
    const node = existsSync(oracle)
      ? wall(() => spawnSync('node', [oracle], { input: Buffer.concat([Buffer.from(`${bytes.length}\n`), bytes]), maxBuffer: 1 << 20 }))
      : null;
    console.log(`10^${Math.log10(count)} winners (${(bytes.length / 1048576).toFixed(1)} MB), ${heading}, median of ${RUNS}:`);
    console.log(`  page (click to verdict): ${ms(inPage)}  bar ${bar} ms: ${inPage <= bar ? 'met' : 'NOT met'}; ` +
      `page's thread held at most ${held.toFixed(0)} ms at a stretch (tasks over 50 ms)`);
    console.log(node === null ? '  node dist/oracle.mjs:    (not built)'
      : `  node dist/oracle.mjs:    ${ms(node)}  page / node ${(inPage / node).toFixed(2)}`);
    console.log(`  python3 verify_draw.py:  ${ms(python)}  page / python ${(inPage / python).toFixed(2)}`);
  }
  // The beacon's check, a BLS pairing, from a click on 核对 (pasted JSON) to
  // its verdict: in a worker, so it never holds the page up.
  const round = JSON.parse(readFileSync(join(web, 'test/data/quicknet-rounds.json'), 'utf8')).rounds
    .find((r) => r.round === 1000);
  const page = await browser.newPage();
  await page.goto(pathToFileURL(html).href, { waitUntil: 'load' });
  await page.$eval('#record', (area, t) => { area.value = t; }, execFileSync('python3', [
    join(web, 'test/browser/make_record.py'), '1', '500', '3', 'drand quicknet 第 1000 轮的 randomness', round.randomness],
  { encoding: 'utf8' }));
  await page.click('#run');
  await page.waitForFunction(() => !document.getElementById('beacon').hidden);
  await page.$eval('#beacon-json', (area, t) => { area.value = t; }, JSON.stringify(round));
  const checks = [];
  for (let i = 0; i < RUNS; i++) {
    checks.push(await page.evaluate(() => new Promise((resolve) => {
      const heading = document.getElementById('beacon-verdict');
      const start = performance.now();
      const seen = new MutationObserver(() => {
        if (!heading.classList.contains('ok') && !heading.classList.contains('bad')) return;
        seen.disconnect();
        resolve(performance.now() - start);
      });
      seen.observe(heading, { attributes: true, childList: true });
      document.getElementById('beacon-check').click();
    })));
  }
  console.log(`drand round check (pasted JSON, worker started each time): ${ms(median(checks))}, median of ${RUNS}`);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
