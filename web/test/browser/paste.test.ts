// Pastes of any size, pasted for real in Debian's chromium: a long one is
// taken as data (a preview in a read-only box, its size said, the whole of
// it verified), a short one stays text to edit. And the record box and its
// verdict by keyboard alone, as a screen reader's user meets them.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, KeyInput, Page } from 'puppeteer-core';
import {
  DESKTOP, PHONE, asPasted, copy, expected, finished, launch, makeRecord, openPage, paste, timedPaste, vectors,
} from './chromium';

let browser: Browser;
let work: string;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'floordraw-paste-'));
  browser = await launch(work);
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

async function box(page: Page) {
  return page.evaluate(() => {
    const record = document.getElementById('record') as HTMLTextAreaElement;
    const status = document.getElementById('file-status') as HTMLElement;
    return {
      value: record.value,
      readOnly: record.readOnly,
      status: status.hidden ? '' : status.textContent!,
      verdict: !(document.getElementById('verdict') as HTMLElement).hidden,
    };
  });
}

// As the windows write a size of mebibytes, and of kibibytes below one.
const sizeOf = (text: string) => {
  const bytes = new TextEncoder().encode(text).length;
  return bytes >= 1 << 20 ? `${(bytes / (1 << 20)).toFixed(1)} MB` : `${(bytes / 1024).toFixed(1)} KB`;
};

// The line of a text that starts with `key`.
const lineOf = (text: string, key: string) => text.split('\n').find((l) => l.startsWith(key))!;

describe('a paste', () => {
  test('of a million winners is held: a preview in a read-only box, its size, verified whole, its last winner too', async () => {
    const text = makeRecord(1_000_000, 'paste', 'value');
    const winners = lineOf(text, 'winners: ');
    const items = winners.slice('winners: '.length).split(', ');
    const last = Number(items[items.length - 1]);
    const changed = text.replace(`${winners}\n`, `${winners.slice(0, winners.lastIndexOf(' ') + 1)}${last === 1 ? 2 : last - 1}\n`);
    assert.notEqual(changed, text);
    const page = await openPage(browser);
    for (const [record, heading] of [[text, '通过'], [changed, '不一致']]) {
      await paste(page, record);
      const shown = await box(page);
      assert.equal(shown.readOnly, true);
      assert.equal(shown.status, `正在验证粘贴的记录（${sizeOf(record)}）`);
      assert.equal(shown.verdict, false, 'the verdict before goes with the paste');
      // The short lines whole, the winners cut at a comma with their count.
      assert.ok(shown.value.length < 3000, `a preview, not the record: ${shown.value.length}`);
      for (const key of ['floordraw-draw-v1', 'first: ', 'source: ', 'value: ', 'replacements:', 'fingerprint: '])
        assert.equal(lineOf(shown.value, key), lineOf(record, key), key);
      const cut = /^(winners: .*) …（共 1000000 个楼层，验证的是完整内容）$/.exec(lineOf(shown.value, 'winners: '));
      assert.ok(cut, lineOf(shown.value, 'winners: ').slice(-60));
      assert.ok(cut[1].length <= 2000 && cut[1].length > 1980, `cut at ${cut[1].length}`);
      assert.ok(lineOf(record, 'winners: ').startsWith(`${cut[1]}, `), 'cut at a comma');
      await page.click('#run');
      const result = await finished(page);
      assert.equal(result.heading, heading);
      assert.deepEqual(result, expected(new TextEncoder().encode(record)));
    }
    await page.close();
  });

  test('held, is replaced by a new paste and ends with 清除; a short one stays text to edit', async () => {
    const long = makeRecord(10_000, 'long', 'value');
    const plain = readFileSync(join(vectors, 'plain.txt'), 'utf8');
    const page = await openPage(browser);
    await paste(page, long);
    const preview = await box(page);
    assert.deepEqual({ ...preview, value: preview.value.split('\n')[0] },
      { value: 'floordraw-draw-v1', readOnly: true, status: `正在验证粘贴的记录（${sizeOf(long)}）`, verdict: false });
    // Typing into the preview changes nothing.
    await page.focus('#record');
    await page.keyboard.type('x');
    assert.deepEqual(await box(page), preview);
    await page.click('#clear');
    assert.deepEqual(await box(page), { value: '', readOnly: false, status: '', verdict: false });
    assert.equal(await page.evaluate(() => document.activeElement!.id), 'record');
    await page.click('#run');
    assert.deepEqual(await finished(page), expected(new Uint8Array()));
    // A short paste in place of a held one, not pasted into its preview:
    // text, editable, and what is verified is what the box then holds.
    await paste(page, long);
    await copy(page, plain);
    await page.focus('#record');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyV', { commands: ['Paste'] });
    await page.keyboard.up('Control');
    assert.deepEqual(await box(page), { value: plain, readOnly: false, status: '', verdict: false });
    await page.keyboard.press('End');
    await page.keyboard.type('\n附言');
    await page.click('#run');
    assert.deepEqual(await finished(page), expected(asPasted(`${plain}\n附言`)));
    await page.close();
  });

  // Where a paste stops being text: the windows' numbers, in UTF-16 code
  // units (a CJK character is one, an emoji two).
  const filler = (units: number) => {
    const line = `${'楼'.repeat(99)}\n`;
    return line.repeat(Math.floor(units / line.length)) + '楼'.repeat(units % line.length);
  };
  const plain = readFileSync(join(vectors, 'plain.txt'), 'utf8');
  const cases: [string, string, boolean][] = [
    ['a record', plain, false],
    ['64 Ki code units of short lines', plain + filler(64 * 1024 - plain.length), false],
    ['one code unit more', plain + filler(64 * 1024 + 1 - plain.length), true],
    ['a line of 2000 code units', `${plain}${'a'.repeat(2000)}\n`, false],
    ['a line of 2001', `${plain}${'a'.repeat(2001)}\n`, true],
    ['a line of 2001 ending in an emoji\'s halves', `${plain}${'a'.repeat(1999)}😀`, true],
    ['a line of a thousand emoji and a letter', `${plain}${'😀'.repeat(1000)}x\n`, true],
    ['a thousand winners on one line', readFileSync(join(vectors, 'thousand_winners.txt'), 'utf8'), true],
  ];
  test('held or text, as the windows take it; verified alike', async () => {
    const page = await openPage(browser, DESKTOP);
    for (const [what, text, held] of cases) {
      await paste(page, text);
      const shown = await box(page);
      assert.equal(shown.readOnly, held, what);
      // Its size in UTF-8, as the record's bytes are counted.
      assert.equal(shown.status, held ? `正在验证粘贴的记录（${sizeOf(text)}）` : '', what);
      if (!held) assert.equal(shown.value, text, what);
      else assert.doesNotMatch(shown.value, /[\ud800-\udbff](?![\udc00-\udfff])/, `${what}: no half of a pair shown`);
      await page.click('#run');
      assert.deepEqual(await finished(page), expected(asPasted(text)), what);
    }
    await page.close();
  });

  test('prints the time from Ctrl+V to the next frame', async () => {
    for (const winners of [100_000, 1_000_000]) {
      const text = makeRecord(winners, 'timed', 'value');
      for (const [device, viewport, rate] of [['desktop', DESKTOP, 1], ['phone, CPU 4× slower', PHONE, 4]] as const) {
        const page = await openPage(browser, viewport);
        await copy(page, text);
        await page.focus('#record');
        const cdp = await page.createCDPSession();
        await cdp.send('Emulation.setCPUThrottlingRate', { rate });
        const ms = await timedPaste(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        assert.equal((await box(page)).readOnly, true);
        console.log(`paste of ${winners} winners (${sizeOf(text)}), ${device}: ${ms.toFixed(0)} ms to the next frame`);
        await page.close();
      }
    }
  });
});

describe('by keyboard alone', () => {
  test('Tab to the box, paste, Tab to 验证, Enter or Space: the verdict is in a live region', async () => {
    let page: Page;
    const focused = () => page.evaluate(() => document.activeElement?.id ?? '');
    // The live region the verdict is in, and what it holds.
    const spoken = () => page.evaluate(() => {
      let region = document.getElementById('verdict')!.parentElement;
      while (region && region.getAttribute('role') !== 'status' && !['polite', 'assertive'].includes(region.getAttribute('aria-live') ?? ''))
        region = region.parentElement;
      return region?.textContent?.replace(/\s+/g, ' ').trim() ?? 'no live region';
    });
    const records: [KeyInput, string][] = [
      ['Enter', makeRecord(100_000, 'keyboard', 'value')],
      ['Space', readFileSync(join(vectors, 'tampered_winner_changed.txt'), 'utf8')],
    ];
    for (const [key, text] of records) {
      page = await openPage(browser);
      await copy(page, text);
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'record');
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyV', { commands: ['Paste'] });
      await page.keyboard.up('Control');
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'run');
      await page.keyboard.press(key);
      const result = await finished(page);
      assert.deepEqual(result, expected(asPasted(text)), key);
      const said = await spoken();
      assert.ok(said.startsWith(result.heading!) && said.includes(result.report!.replace(/\s+/g, ' ').trim()), said);
      await page.close();
    }
  });
});
