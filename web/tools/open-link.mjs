// Opens links to the verification page as the audience does, in Debian's
// chromium, headless, a page of its own for each: the link's address is
// replaced by the built page's file, its fragment kept. Prints one line for
// each link, in order: what the page showed, then its heading.
//   verified 通过 | differ 不一致 | unreadable 无法读取
//   link-error <the page's message>   the link's record cannot be read, or is too large
//   none                              the link holds no record: the page shows nothing
//   failed <heading>                  the verification did not finish (无法完成)
// Usage: node web/tools/open-link.mjs [--page FILE] LINK...   (after node build.mjs)
//   --page: the page to open, by default web/dist/floordraw-verify.html.
// Exits 0 once every link has its line, 2 when it cannot run.
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import puppeteer from 'puppeteer-core';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
let args;
try {
  args = parseArgs({ options: { page: { type: 'string' } }, allowPositionals: true });
} catch (error) {
  console.error(`open-link: ${error.message}`);
  process.exit(2);
}
const file = resolve(args.values.page ?? join(web, 'dist/floordraw-verify.html'));
if (args.positionals.length === 0 || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
  console.error(`usage: node web/tools/open-link.mjs [--page FILE] LINK...${args.positionals.length ? `\nno page at ${file}` : ''}`);
  process.exit(2);
}
const page = pathToFileURL(file).href;
const CLASSES = { 通过: 'verified', 不一致: 'differ', 无法读取: 'unreadable' };

const work = mkdtempSync(join(tmpdir(), 'floordraw-open-link-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: join(work, 'profile'),
  args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

// What the page shows once it has done with the link: it reads its address
// as it loads, so a link it cannot read is said, or a verification is under
// way, by the time `load` fires.
async function opened(link) {
  const hash = link.indexOf('#');
  const tab = await browser.newPage();
  try {
    await tab.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await tab.goto(hash < 0 ? page : `${page}#${link.slice(hash + 1)}`, { waitUntil: 'load' });
    const state = () => tab.evaluate(() => {
      const shown = (id) => !document.getElementById(id).hidden;
      return {
        message: shown('link-status') ? document.getElementById('link-status').textContent : null,
        busy: document.getElementById('run').getAttribute('aria-disabled') === 'true',
        heading: shown('verdict') ? document.getElementById('verdict').textContent : null,
      };
    });
    let now = await state();
    if (now.message !== null) return `link-error ${now.message}`;
    if (!now.busy && now.heading === null) return 'none';
    await tab.waitForFunction(() => !document.getElementById('verdict').hidden &&
      document.getElementById('run').getAttribute('aria-disabled') !== 'true', { timeout: 120_000 });
    now = await state();
    return `${CLASSES[now.heading] ?? 'failed'} ${now.heading}`;
  } finally {
    await tab.close();
  }
}

try {
  for (const link of args.positionals) console.log(await opened(link));
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
