// Takes the guide's pictures of the verification page at a phone's width:
// a record verified, a tampered one, and a drand round checked (served by a
// local stand-in for the relays, from a recorded real round).
// Usage: node web/tools/page-screenshots.mjs OUTPUT_DIR (after node build.mjs)
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = resolve(process.argv[2] ?? join(web, '../docs/images'));
mkdirSync(out, { recursive: true });
// The tests' build: the release asks drand's own relays alone.
const pageUrl = pathToFileURL(join(web, 'dist/test/floordraw-verify-test.html')).href;
const round = JSON.parse(readFileSync(join(web, 'test/data/quicknet-rounds.json'), 'utf8')).rounds
  .find((r) => r.round === 1000);
const record = (name) => readFileSync(join(web, '../tests/data/public_draw', name), 'utf8');
const drandRecord = execFileSync('python3', [join(web, 'test/browser/make_record.py'), '1', '500', '3',
  'drand quicknet 第 1000 轮的 randomness', round.randomness, '2'], { encoding: 'utf8' });

const server = createServer((_, response) => {
  response.writeHead(200, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
  response.end(JSON.stringify(round));
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const relay = `http://127.0.0.1:${server.address().port}`;

const work = mkdtempSync(join(tmpdir(), 'floordraw-shots-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: join(work, 'profile'),
  args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--force-color-profile=srgb', '--lang=zh-CN'],
});

async function shot(file, text, part, beacon = false) {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  await page.emulateTimezone('Asia/Shanghai');
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  await page.goto(`${pageUrl}?relays=${encodeURIComponent(relay)}`, { waitUntil: 'load' });
  await page.$eval('#record', (area, t) => { area.value = t; }, text);
  await page.click('#run');
  await page.waitForFunction(() => !document.getElementById('verdict').hidden && !document.getElementById('run').disabled);
  if (beacon) {
    await page.click('#beacon-fetch');
    await page.waitForFunction(() => document.getElementById('beacon-verdict').classList.contains('ok') ||
      document.getElementById('beacon-verdict').classList.contains('bad'));
  }
  await page.$eval('#record', (area) => { area.scrollTop = 0; area.blur(); });
  // The picture names the relay a reader's page asks first, not this stand-in.
  await page.$eval('#beacon-text', (e, from) => { e.textContent = e.textContent.replace(from, 'https://api.drand.sh'); }, relay);
  await (await page.$(part)).screenshot({ path: join(out, file) });
  await page.close();
}

try {
  await shot('verify-page-verified.png', record('drand_exclusions_replacements.txt'), '#verify');
  await shot('verify-page-tampered.png', record('tampered_winner_changed.txt'), '#verify');
  await shot('verify-page-beacon.png', drandRecord, '#beacon', true);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
