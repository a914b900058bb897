// What the browser's tests share: Debian's chromium, the pages under test,
// records made by verify_draw.py's derivation, and the reader's own hands: a
// paste is a trusted clipboard paste, never a value set from a script.
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer, { type Browser, type Page } from 'puppeteer-core';
import { verify } from '../../src/record';
import { reportText } from '../../src/report';

const here = dirname(fileURLToPath(import.meta.url));
export const web = join(here, '../../..');
export const vectors = join(web, '../tests/data/public_draw');
export const releaseFile = join(web, 'dist/floordraw-verify.html');
export const pageUrl = pathToFileURL(releaseFile).href;
export const testPageUrl = pathToFileURL(join(web, 'dist/test/floordraw-verify-test.html')).href;

export const PHONE = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
export const DESKTOP = { width: 1280, height: 800 };
export const HEADINGS = ['通过', '不一致', '无法读取'];

export function launch(work: string): Promise<Browser> {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: join(work, 'profile'),
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

export async function openPage(browser: Browser, viewport: typeof PHONE | typeof DESKTOP = PHONE, query = '',
  url = pageUrl): Promise<Page> {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(url + query, { waitUntil: 'load' });
  return page;
}

export function makeRecord(count: number, source: string, value: string, spare = 0): string {
  return execFileSync('python3', [join(web, 'test/browser/make_record.py'), '1', '2000000000', String(count), source, value, String(spare)],
    { encoding: 'utf8', maxBuffer: 1 << 28 });
}

export function expected(bytes: Uint8Array) {
  const o = verify(bytes);
  return { heading: HEADINGS[o.verdict], report: reportText(o) };
}

// A text box holds LF line ends whatever was pasted into it.
export const asPasted = (text: string) => new TextEncoder().encode(text.replace(/\r\n?/g, '\n'));

export async function finished(page: Page, timeout = 60_000) {
  await page.waitForFunction(() => !(document.getElementById('verdict') as HTMLElement).hidden &&
    !(document.getElementById('run') as HTMLButtonElement).disabled &&
    document.getElementById('run')!.getAttribute('aria-disabled') !== 'true', { timeout });
  return page.evaluate(() => ({
    heading: document.getElementById('verdict')!.textContent,
    report: document.getElementById('report')!.textContent,
  }));
}

// Puts the text on the browser's clipboard from a scratch box, as a reader
// copies it elsewhere.
export async function copy(page: Page, text: string) {
  await page.evaluate((t) => {
    const scratch = document.createElement('textarea');
    scratch.id = 'scratch';
    scratch.value = t;
    document.body.append(scratch);
    scratch.select();
  }, text);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC', { commands: ['Copy'] });
  await page.keyboard.up('Control');
  await page.evaluate(() => document.getElementById('scratch')!.remove());
}

// Ctrl+V (after Ctrl+A, unless told not to) in the focused element: a
// trusted paste event.
export async function pressPaste(page: Page, selectAll = true) {
  await page.keyboard.down('Control');
  if (selectAll) await page.keyboard.press('KeyA', { commands: ['SelectAll'] });
  await page.keyboard.press('KeyV', { commands: ['Paste'] });
  await page.keyboard.up('Control');
}

// As a reader pastes: copied, then Ctrl+A and Ctrl+V in the target.
export async function paste(page: Page, text: string, target = '#record') {
  await copy(page, text);
  await page.focus(target);
  await pressPaste(page);
}

export async function pasteAndVerify(page: Page, text: string) {
  await paste(page, text);
  await page.click('#run');
  return finished(page);
}

// Milliseconds from Ctrl+V in the focused element to the page's next frame:
// what a reader waits before the page answers again.
export async function timedPaste(page: Page): Promise<number> {
  const start = performance.now();
  await pressPaste(page);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  return performance.now() - start;
}
