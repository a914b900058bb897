// Records carried in links, as the audience meets them in Debian's chromium:
// the page opened from a link verifies at once, with no tap and no request;
// a link pasted into the box is read as its record; a link that cannot be
// read is said to be so and nothing else happens. And "my floor" under a
// verified record, typed key by key at a phone's width.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'puppeteer-core';
import {
  PHONE, asPasted, expected, finished, launch, makeRecord, openPage, paste, pageUrl, pasteAndVerify, vectors, web,
} from './chromium';

const DAMAGED = '链接里的记录不完整或已损坏，读不出来：请向主持人要完整的链接，或者把记录粘贴到下面。';
const TOO_LARGE = '链接里的记录超过 8 KiB，链接带不了这么大的记录：请向主持人要记录文件，点“打开文件”核对。';
const ADDRESS = 'https://quisbarn.com/floordraw-verify.html';

const bytesOf = (name: string) => readFileSync(join(vectors, name));
const b64 = (bytes: Uint8Array | string) => Buffer.from(bytes).toString('base64url');
const linkTo = (bytes: Uint8Array | string, address = pageUrl) => `${address}#record=${b64(bytes)}`;

let browser: Browser;
let work: string;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'floordraw-link-'));
  browser = await launch(work);
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// What the page shows around the record, and the address's fragment.
async function state(page: Page) {
  return page.evaluate(() => {
    const e = (id: string) => document.getElementById(id) as HTMLElement;
    const record = e('record') as HTMLTextAreaElement;
    return {
      message: e('link-status').hidden ? '' : e('link-status').textContent,
      verdict: e('verdict').hidden ? '' : e('verdict').textContent,
      busy: e('run').getAttribute('aria-disabled') === 'true' || !e('progress').hidden,
      box: record.value,
      readOnly: record.readOnly,
      status: e('file-status').hidden ? '' : e('file-status').textContent,
      lookup: !e('lookup').hidden,
      hash: location.hash,
    };
  });
}

// A page of its own, opened at `url` as from the address bar, and every
// request it makes but for data: and blob: (the worker): the page's file,
// its address as given.
async function openAt(url: string) {
  const page = await browser.newPage();
  const requests: string[] = [];
  page.on('request', (r) => { if (!/^(data|blob):/.test(r.url())) requests.push(r.url()); });
  await page.setViewport(PHONE);
  await page.goto(url, { waitUntil: 'load' });
  return { page, requests };
}

describe('a link', () => {
  test('opened, each verdict shows with no tap and no request, the record held read-only; a reload shows it again', async () => {
    // Each verdict, and bytes a paste could not carry: not UTF-8, CR LF.
    for (const name of ['plain.txt', 'tampered_winner_changed.txt', 'unreadable_bad_number.txt', 'unreadable_gbk.txt',
      'tampered_crlf_winner_changed.txt']) {
      const bytes = bytesOf(name);
      const url = linkTo(bytes);
      const { page, requests } = await openAt(url);
      for (const how of ['opened', 'reloaded']) {
        const shown = await finished(page);
        assert.deepEqual(shown, expected(bytes), `${name}, ${how}`);
        assert.deepEqual(await state(page), {
          message: '', verdict: shown.heading, busy: false, readOnly: true,
          box: new TextDecoder().decode(bytes).replace(/\r\n?/g, '\n'),
          status: `正在验证链接里的记录（${bytes.length} 字节）`, lookup: shown.heading === '通过',
          hash: `#record=${b64(bytes)}`,
        }, `${name}, ${how}`);
        if (how === 'opened') await page.reload({ waitUntil: 'load' });
      }
      assert.deepEqual(requests, [url, url], name);
      await page.close();
    }
  });

  test('清除 starts over and takes the link from the address; a link given in the address of the open page is opened', async () => {
    const plain = bytesOf('plain.txt');
    const tampered = bytesOf('tampered_winner_changed.txt');
    const { page } = await openAt(linkTo(plain));
    assert.equal((await finished(page)).heading, '通过');
    await page.click('#clear');
    assert.deepEqual(await state(page), {
      message: '', verdict: '', busy: false, box: '', readOnly: false, status: '', lookup: false, hash: '',
    });
    // Typed into the address bar: the same link again, then another.
    for (const [bytes, heading] of [[plain, '通过'], [tampered, '不一致']] as const) {
      await page.goto(linkTo(bytes));
      assert.deepEqual(await finished(page), { heading, report: expected(bytes).report });
      assert.equal((await state(page)).hash, `#record=${b64(bytes)}`);
    }
    // The box edited after 清除 is the user's: the link stays gone.
    await page.click('#clear');
    await page.focus('#record');
    await page.keyboard.type('x');
    assert.deepEqual(await state(page), {
      message: '', verdict: '', busy: false, box: 'x', readOnly: false, status: '', lookup: false, hash: '',
    });
    await page.close();
  });

  // Damaged as a link is damaged on its way: a character of another
  // alphabet, a character lost or added, its end changed.
  const record = bytesOf('plain.txt');
  const text = b64(record);
  // A record of `bytes` bytes: a post's line before it.
  const post = (bytes: number) => `${'x'.repeat(bytes - record.length - 1)}\n${record.toString('utf8')}`;
  // Bytes of 3k + 1 end their base64url in a character of four bits unused:
  // the next character of the alphabet sets one.
  const oneOver = b64(record.subarray(0, 3 * Math.floor(record.length / 3) - 2));
  const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  const bitSet = oneOver.slice(0, -1) + ALPHABET[ALPHABET.indexOf(oneOver[oneOver.length - 1]) + 1];
  const cases: [string, string, string][] = [
    ['a character of base64, not base64url', text.replace(/[-_]/, (c) => (c === '-' ? '+' : '/')), DAMAGED],
    ['a "*" in the middle', `${text.slice(0, 40)}*${text.slice(40)}`, DAMAGED],
    ['padding', `${text}==`, DAMAGED],
    ['a space', `${text.slice(0, 40)}%20${text.slice(40)}`, DAMAGED],
    ['cut to a length of 4k + 1', text.slice(0, 4 * Math.floor(text.length / 4) - 3), DAMAGED],
    ['bits set past its last byte', bitSet, DAMAGED],
    ['a record of 8 KiB and a byte', b64(post(8193)), TOO_LARGE],
  ];
  test('that cannot be read: its message, and nothing else happens', async () => {
    assert.ok(oneOver.length % 4 === 2 && /[-_]/.test(text), 'the cases are what they say');
    assert.equal(Buffer.byteLength(post(8193)), 8193);
    for (const [what, fragment, message] of cases) {
      const { page, requests } = await openAt(`${pageUrl}#record=${fragment}`);
      assert.deepEqual(await state(page), {
        message, verdict: '', busy: false, box: '', readOnly: false, status: '', lookup: false,
        hash: `#record=${fragment}`,
      }, what);
      assert.deepEqual(requests, [`${pageUrl}#record=${fragment}`], what);
      await page.close();
    }
    // 8 KiB to the byte is read.
    const { page } = await openAt(linkTo(post(8192)));
    assert.deepEqual(await finished(page), expected(Buffer.from(post(8192))));
    // Given in the address of a page showing a verdict: the message, and
    // the record and its verdict stay.
    const before = await state(page);
    for (const [what, fragment, message] of cases) {
      await page.goto(`${pageUrl}#record=${fragment}`);
      await page.waitForFunction(() => !document.getElementById('link-status')!.hidden);
      assert.deepEqual(await state(page), { ...before, message, hash: `#record=${fragment}` }, what);
    }
    await page.close();
  });

  test('pasted into the box, read as its record and verified at once; damaged, said so; a record with its link stays a record', async () => {
    const tampered = bytesOf('tampered_winner_changed.txt');
    const plain = bytesOf('plain.txt');
    // Opened from a link, then another pasted: the address's link goes.
    const { page } = await openAt(linkTo(plain));
    await finished(page);
    for (const pasted of [`核对链接：${linkTo(tampered, ADDRESS)}\n`, ` ${linkTo(plain, ADDRESS)} `]) {
      const bytes = pasted.includes(b64(tampered)) ? tampered : plain;
      await paste(page, pasted);
      assert.deepEqual(await finished(page), expected(bytes), pasted);
      const now = await state(page);
      assert.deepEqual([now.box, now.readOnly, now.status, now.hash],
        [bytes.toString('utf8'), true, `正在验证链接里的记录（${bytes.length} 字节）`, ''], pasted);
    }
    const before = await state(page);
    for (const [what, fragment, message] of cases) {
      await paste(page, `${ADDRESS}#record=${fragment}`);
      assert.deepEqual(await state(page), { ...before, message }, what);
    }
    // As 复制记录 copies a record: its link on a line of its own after it.
    const copied = `${plain.toString('utf8')}\n核对链接：\n${linkTo(tampered, ADDRESS)}\n`;
    await paste(page, copied);
    assert.deepEqual(await state(page), {
      message: '', verdict: '', busy: false, box: copied, readOnly: false, status: '', lookup: false, hash: '',
    });
    await page.click('#run');
    assert.deepEqual(await finished(page), expected(asPasted(copied)));
    await page.close();
  });

  test('web/tools/open-link.mjs prints each link\'s verdict class and heading', () => {
    const links = [
      linkTo(bytesOf('plain.txt'), ADDRESS), linkTo(bytesOf('tampered_fingerprint_changed.txt'), ADDRESS),
      linkTo(bytesOf('unreadable_truncated.txt'), ADDRESS), `${ADDRESS}#record=${cases[4][1]}`,
      `${ADDRESS}#record=${cases[6][1]}`, ADDRESS,
    ];
    const out = execFileSync('node', [join(web, 'tools/open-link.mjs'), ...links], { encoding: 'utf8' });
    assert.deepEqual(out.split('\n'), [
      'verified 通过', 'differ 不一致', 'unreadable 无法读取', `link-error ${DAMAGED}`, `link-error ${TOO_LARGE}`, 'none', '',
    ]);
  });
});

describe('my floor', () => {
  // Selects what the field holds and types over it, key by key.
  async function typeFloor(page: Page, text: string) {
    await page.focus('#floor');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    await page.keyboard.type(text);
    return page.$eval('#floor-answer', (e) => e.textContent);
  }

  test('each answer as it is typed, at a phone\'s width, by keyboard; gone with the verdict', async () => {
    // first -20, last 15, exclude -5..-3, 0; winners 9, -17, 13, 15; replacements 5.
    const { page } = await openAt(linkTo(bytesOf('lottery_negative_floors.txt')));
    assert.equal((await finished(page)).heading, '通过');
    const parts = await page.evaluate(() => {
      const field = document.getElementById('floor') as HTMLInputElement;
      const answer = document.getElementById('floor-answer')!;
      const box = field.getBoundingClientRect();
      return {
        label: field.labels?.[0]?.textContent, role: answer.getAttribute('role'), inputMode: field.inputMode,
        scroll: document.documentElement.scrollWidth, width: innerWidth, height: box.height, right: box.right,
        font: parseFloat(getComputedStyle(field).fontSize),
      };
    });
    assert.deepEqual(parts, {
      label: '我的楼层：', role: 'status', inputMode: 'text', scroll: 360, width: 360, height: parts.height,
      right: parts.right, font: 16,
    });
    assert.ok(parts.height >= 44 && parts.right <= 360, `${parts.height} px high, right edge at ${parts.right}`);
    // Reached by Tab from the buttons above it.
    await page.focus('#clear');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'floor');
    const cases: [string, string][] = [
      ['9', '9 楼是第 1 个中奖楼层。'],
      ['-17 楼', '-17 楼是第 2 个中奖楼层。'],
      ['15楼', '15 楼是第 4 个中奖楼层。'],
      ['5', '5 楼是第 1 个候补楼层。'],
      ['-4', '-4 楼在排除之列。'],
      ['0', '0 楼在排除之列。'],
      ['-20', '-20 楼未中奖。'],
      ['-21', '-21 楼不在 -20–15 之间。'],
      ['16', '16 楼不在 -20–15 之间。'],
      ['-0', '请输入一个楼层号（整数）。'],
      ['十', '请输入一个楼层号（整数）。'],
      ['', ''],
    ];
    for (const [typed, answer] of cases) assert.equal(await typeFloor(page, typed), answer, typed);
    // Answered at each key: "1" then "15".
    await typeFloor(page, '');
    await page.keyboard.type('1');
    assert.equal(await page.$eval('#floor-answer', (e) => e.textContent), '1 楼未中奖。');
    await page.keyboard.type('5');
    assert.equal(await page.$eval('#floor-answer', (e) => e.textContent), '15 楼是第 4 个中奖楼层。');
    // Gone, field and answer, with the verdict: verified again, another
    // record, 清除.
    const lookup = () => page.evaluate(() => ({
      shown: !document.getElementById('lookup')!.hidden,
      field: (document.getElementById('floor') as HTMLInputElement).value,
      answer: document.getElementById('floor-answer')!.textContent,
      inputMode: (document.getElementById('floor') as HTMLInputElement).inputMode,
    }));
    await page.click('#run');
    assert.equal((await finished(page)).heading, '通过');
    assert.deepEqual(await lookup(), { shown: true, field: '', answer: '', inputMode: 'text' });
    await typeFloor(page, '9');
    assert.equal((await pasteAndVerify(page, bytesOf('tampered_winner_changed.txt').toString('utf8'))).heading, '不一致');
    assert.deepEqual(await lookup(), { shown: false, field: '', answer: '', inputMode: 'text' });
    // No floor below zero: a phone's digit pad.
    assert.equal((await pasteAndVerify(page, bytesOf('plain.txt').toString('utf8'))).heading, '通过');
    assert.equal(await typeFloor(page, '1'), '1 楼不在 2–1000 之间。');
    assert.deepEqual(await lookup(), { shown: true, field: '1', answer: '1 楼不在 2–1000 之间。', inputMode: 'numeric' });
    await page.click('#clear');
    assert.deepEqual(await lookup(), { shown: false, field: '', answer: '', inputMode: 'numeric' });
    await page.close();
  });

  test('of a hundred thousand winners and their replacements: the last winner, the first replacement, one not drawn', async () => {
    const text = makeRecord(100_000, 'lookup', 'value', 3);
    const list = (key: string) => new RegExp(`^${key}: (.*)$`, 'm').exec(text)![1].split(', ').map(Number);
    const winners = list('winners');
    const drawn = new Set([...winners, ...list('replacements')]);
    let missed = 1;
    while (drawn.has(missed)) missed++;
    const page = await openPage(browser);
    assert.equal((await pasteAndVerify(page, text)).heading, '通过');
    for (const [floor, answer] of [
      [winners[99_999], `${winners[99_999]} 楼是第 100000 个中奖楼层。`],
      [list('replacements')[0], `${list('replacements')[0]} 楼是第 1 个候补楼层。`],
      [missed, `${missed} 楼未中奖。`],
    ] as const) {
      assert.equal(await typeFloor(page, String(floor)), answer);
    }
    await page.close();
  });
});
