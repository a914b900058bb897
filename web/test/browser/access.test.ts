// The page for readers who do not see colours, or the page at all, or use no
// mouse: axe-core's rules in every state the page takes, at a phone's width
// and a desktop's, light and dark; and every control reached by Tab with a
// focus ring that stands out from what is behind it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'puppeteer-core';
import { DESKTOP, PHONE, launch, makeRecord, openPage, paste, pasteAndVerify, vectors, web } from './chromium';

const axeSource = readFileSync(createRequire(join(web, 'package.json')).resolve('axe-core/axe.min.js'), 'utf8');
type Round = { round: number; signature: string; randomness: string };
const round1000: Round = JSON.parse(readFileSync(join(web, 'test/data/quicknet-rounds.json'), 'utf8')).rounds
  .find((r: Round) => r.round === 1000);
const drandRecord = makeRecord(3, 'drand quicknet 第 1000 轮的 randomness', round1000.randomness);
const record = (name: string) => readFileSync(join(vectors, name), 'utf8');

let browser: Browser;
let work: string;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'floordraw-access-'));
  browser = await launch(work);
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

async function checkRound(page: Page, json: string) {
  await page.$eval('details#beacon-offline', (d) => { (d as HTMLDetailsElement).open = true; });
  await paste(page, json, '#beacon-json');
  await page.click('#beacon-check');
  await page.waitForFunction(() => document.getElementById('beacon-verdict')!.textContent !== '');
}

// Each state the page takes, reached as a reader reaches it, one after another.
const STATES: [string, (page: Page) => Promise<unknown>][] = [
  ['empty', async () => {}],
  ['a link that cannot be read, pasted', (page) => paste(page, 'https://quisbarn.com/floordraw-verify.html#record=A')],
  ['a long paste held', (page) => paste(page, makeRecord(20_000, 'held', 'value'))],
  ['verified', (page) => pasteAndVerify(page, record('plain.txt'))],
  ['my floor looked up', (page) => page.type('#floor', '116 楼')],
  ['not verified', (page) => pasteAndVerify(page, record('tampered_winner_changed.txt'))],
  ['unreadable', (page) => pasteAndVerify(page, record('unreadable_bad_number.txt'))],
  ['the drand part, its round matching', async (page) => {
    await pasteAndVerify(page, drandRecord);
    await checkRound(page, JSON.stringify({ round: 1000, randomness: round1000.randomness, signature: round1000.signature }));
  }],
  ['the drand part, another round, and a round for hosts', async (page) => {
    await checkRound(page, JSON.stringify({ round: 999, randomness: round1000.randomness, signature: round1000.signature }));
    await page.$eval('#close-time', (input) => {
      (input as HTMLInputElement).value = '2026-12-20T20:00';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
  }],
];

async function emulate(page: Page, scheme: string) {
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  assert.equal(await page.evaluate((s) => matchMedia(`(prefers-color-scheme: ${s})`).matches, scheme), true);
}

describe('axe-core', () => {
  for (const [size, viewport] of [['phone', PHONE], ['desktop', DESKTOP]] as const) {
    for (const scheme of ['light', 'dark']) {
      test(`${size}, ${scheme}: no violation in any state`, async () => {
        const page = await openPage(browser, viewport);
        await emulate(page, scheme);
        const found: string[] = [];
        for (const [state, reach] of STATES) {
          await reach(page);
          if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
          const violations = await page.evaluate(async () => {
            const axe = (window as unknown as { axe: { run: (c: Document) => Promise<{ violations: {
              id: string; help: string; nodes: { target: string[]; failureSummary?: string }[] }[] }> } }).axe;
            const results = await axe.run(document);
            return results.violations.map((v) => `${v.id} (${v.help}): ${v.nodes.map((n) =>
              `${n.target.join(' ')} ${n.failureSummary?.replace(/\s+/g, ' ') ?? ''}`).join('; ')}`);
          });
          found.push(...violations.map((v) => `${state}: ${v}`));
        }
        assert.deepEqual(found, []);
        await page.close();
      });
    }
  }
});

describe('the keyboard', () => {
  for (const scheme of ['light', 'dark']) {
    test(`${scheme}: Tab reaches every control, each with a focus ring of 3:1 against what is behind it`, async () => {
      const page = await openPage(browser, PHONE);
      await emulate(page, scheme);
      // Every part shown: the drand part with its offline check, and the hosts' round.
      for (const [, reach] of STATES) await reach(page);
      const controls = await page.evaluate(() => [...document.querySelectorAll('button, textarea, input, select, summary, a[href]')]
        .filter((e) => (e as HTMLElement).offsetParent !== null && !(e as HTMLButtonElement).disabled).map((e) => e.id || e.tagName));
      assert.ok(controls.length >= 10, controls.join());
      // Each stop of Tab, round the page and more: the control and its ring.
      const rings = new Map<string, { style: string; width: number; ring: string; behind: string }>();
      for (let i = 0; i < 3 * controls.length + 10; i++) {
        await page.keyboard.press('Tab');
        const stop = await page.evaluate(() => {
          const e = document.activeElement as HTMLElement | null;
          if (!e || e === document.body) return null;
          const style = getComputedStyle(e);
          let behind = 'rgba(0, 0, 0, 0)';
          for (let up = e.parentElement; up && /rgba\(.*, 0\)$|transparent/.test(behind); up = up.parentElement)
            behind = getComputedStyle(up).backgroundColor;
          return { id: e.id || e.tagName, style: style.outlineStyle, width: parseFloat(style.outlineWidth), ring: style.outlineColor, behind };
        });
        if (stop) rings.set(stop.id, stop);
      }
      assert.deepEqual(controls.filter((c) => !rings.has(c)), [], 'controls Tab never reaches');
      const weak: string[] = [];
      for (const [id, { style, width, ring, behind }] of rings) {
        const ratio = contrast(ring, behind);
        if (style === 'none' || width < 2 || ratio < 3) weak.push(`${id}: ${style} ${width}px ${ring} on ${behind}, ${ratio.toFixed(2)}:1`);
      }
      assert.deepEqual(weak, []);
      await page.close();
    });
  }
});

// WCAG's contrast ratio of two opaque CSS colours as getComputedStyle gives them.
function contrast(a: string, b: string): number {
  const luminance = (colour: string) => {
    const [r, g, bl] = colour.match(/[\d.]+/g)!.slice(0, 3).map((c) => {
      const s = Number(c) / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}
