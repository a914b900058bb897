// The page in Debian's chromium, headless, opened from file:// as the
// audience opens it: what it loads, how it fits a phone, and that it says
// what the logic says for records pasted, opened, long and cancelled, for
// drand rounds fetched from relays that fail in each way, and for hosts.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer, { type Browser, type Page } from 'puppeteer-core';
import { verify } from '../../src/record';
import { reportText } from '../../src/report';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '../../..');
const vectors = join(web, '../tests/data/public_draw');
const pageUrl = pathToFileURL(join(web, 'dist/floordraw-verify.html')).href;
type Round = { round: number; signature: string; randomness: string };
const rounds: Round[] = JSON.parse(readFileSync(join(web, 'test/data/quicknet-rounds.json'), 'utf8')).rounds;
const roundOf = (n: number) => rounds.find((r) => r.round === n)!;
const CHAIN = '52db9ba70e0cc0f6eaf7803dd07447a1f5477735fd3f661792ba94600c84e971';

const PHONE = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const DESKTOP = { width: 1280, height: 800 };
const HEADINGS = ['通过', '不一致', '无法读取'];

let browser: Browser;
let work: string;

function makeRecord(count: number, source: string, value: string, spare = 0): string {
  return execFileSync('python3', [join(web, 'test/browser/make_record.py'), '1', '2000000000', String(count), source, value, String(spare)],
    { encoding: 'utf8', maxBuffer: 1 << 28 });
}

function expected(bytes: Uint8Array) {
  const o = verify(bytes);
  return { heading: HEADINGS[o.verdict], report: reportText(o) };
}

async function open(viewport: typeof PHONE | typeof DESKTOP = PHONE, query = ''): Promise<Page> {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(pageUrl + query, { waitUntil: 'load' });
  return page;
}

async function finished(page: Page, timeout = 60_000) {
  await page.waitForFunction(() => !(document.getElementById('verdict') as HTMLElement).hidden &&
    !(document.getElementById('run') as HTMLButtonElement).disabled, { timeout });
  return page.evaluate(() => ({
    heading: document.getElementById('verdict')!.textContent,
    report: document.getElementById('report')!.textContent,
  }));
}

async function paste(page: Page, text: string) {
  await page.$eval('#record', (area, t) => {
    (area as HTMLTextAreaElement).value = t as string;
    area.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

async function pasteAndVerify(page: Page, text: string) {
  await paste(page, text);
  await page.click('#run');
  return finished(page);
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'floordraw-page-'));
  browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: join(work, 'profile'),
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

describe('layout', () => {
  for (const [name, viewport] of [['phone', PHONE], ['desktop', DESKTOP]] as const) {
    test(`${name}: nothing is requested but the file; it fits, reads and taps with every part shown`, async () => {
      const page = await browser.newPage();
      const requests: string[] = [];
      // data: and blob: leave the page: the date picker's icon, the worker.
      page.on('request', (r) => { if (!/^(data|blob):/.test(r.url())) requests.push(r.url()); });
      await page.setViewport(viewport);
      await page.goto(pageUrl, { waitUntil: 'networkidle0' });
      assert.deepEqual(requests, [pageUrl]);
      // Every part on screen at once: a long list's difference, the round of
      // a drand record and the hosts' round.
      const long = readFileSync(join(vectors, 'many_replacements.txt'), 'utf8').replace(/replacements: \d+/, 'replacements: 9');
      assert.equal((await pasteAndVerify(page, long)).heading, '不一致');
      await pasteAndVerify(page, makeRecord(3, 'drand quicknet 第 1000 轮的 randomness', '00'.repeat(40)));
      await page.$eval('#close-time', (input) => {
        (input as HTMLInputElement).value = '2026-12-20T20:00';
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
      await page.click('#beacon-offline summary');
      const fit = await page.evaluate(() => {
        const visible = (e: Element) => (e as HTMLElement).offsetParent !== null || getComputedStyle(e).position === 'fixed';
        const small = [...document.querySelectorAll('body *')].filter((e) => visible(e) &&
          [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim()) &&
          parseFloat(getComputedStyle(e).fontSize) < 16).map((e) => `${e.tagName}#${e.id}: ${e.textContent!.slice(0, 20)}`);
        const short = [...document.querySelectorAll('button, summary, input, textarea')].filter((e) => visible(e) &&
          e.getBoundingClientRect().height < 44).map((e) => `${e.tagName}#${e.id}`);
        return {
          scroll: document.documentElement.scrollWidth, width: window.innerWidth, small, short,
          beacon: !document.getElementById('beacon')!.hidden, host: !document.getElementById('host-result')!.hidden,
          column: document.querySelector('main')!.getBoundingClientRect().width,
        };
      });
      assert.ok(fit.beacon && fit.host, 'every part is shown');
      assert.ok(fit.scroll <= fit.width, `no horizontal scrolling: ${fit.scroll} > ${fit.width}`);
      assert.deepEqual(fit.small, [], 'text below 16 px');
      assert.deepEqual(fit.short, [], 'controls below 44 px');
      if (viewport === DESKTOP) assert.ok(fit.column <= 800, `a column, not the whole screen: ${fit.column}`);
      assert.deepEqual(requests, [pageUrl], 'verifying requests nothing either');
      await page.close();
    });
  }
});

describe('a record', () => {
  test('pasted, each verdict says what the logic says, under the table\'s heading', async () => {
    const table = new Map(readFileSync(join(vectors, 'cases.tsv'), 'utf8').split('\n')
      .filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t') as [string, string]));
    const page = await open();
    for (const name of ['plain.txt', 'drand_exclusions_replacements.txt', 'tampered_winner_changed.txt',
      'tampered_fingerprint_changed.txt', 'tampered_winner_dropped.txt', 'unreadable_bad_number.txt',
      'unreadable_truncated.txt', 'around_forum_post.txt']) {
      const bytes = readFileSync(join(vectors, name));
      const shown = await pasteAndVerify(page, bytes.toString('utf8'));
      assert.deepEqual(shown, expected(bytes), name);
      assert.equal(shown.heading, HEADINGS[Number(table.get(name))], name);
      assert.equal(await page.$eval('#checks', (e) => !(e as HTMLElement).hidden), shown.heading === '通过', name);
    }
    await page.close();
  });

  test('opened, its bytes are verified until 清除 or new text', async () => {
    const page = await open();
    const input = (await page.$('input#file'))!;
    // Not UTF-8, and CR LF line ends a paste into the box would lose.
    for (const name of ['unreadable_gbk.txt', 'tampered_crlf_winner_changed.txt', 'plain.txt']) {
      const bytes = readFileSync(join(vectors, name));
      await input.uploadFile(join(vectors, name));
      const shown = await finished(page);
      assert.deepEqual(shown, expected(bytes), name);
      assert.equal(await page.$eval('#file-status', (e) => e.textContent!), `正在验证文件“${name}”（${bytes.length} 字节）`);
    }
    await input.uploadFile(join(vectors, 'thousand_winners.txt'));
    assert.equal((await finished(page)).heading, '通过');
    assert.equal(await page.$eval('#file-status', (e) => e.textContent!), '正在验证文件“thousand_winners.txt”（7.7 KB）');
    // Held: the same file again after another click, not the empty box.
    await page.click('#run');
    assert.equal((await finished(page)).heading, '通过');
    await paste(page, readFileSync(join(vectors, 'tampered_winner_changed.txt'), 'utf8'));
    assert.equal(await page.$eval('#file-status', (e) => (e as HTMLElement).hidden), true);
    await page.click('#run');
    assert.equal((await finished(page)).heading, '不一致');
    await input.uploadFile(join(vectors, 'unreadable_gbk.txt'));
    assert.equal((await finished(page)).heading, '无法读取');
    await page.click('#clear');
    await page.click('#run');
    assert.deepEqual(await finished(page), expected(new Uint8Array()));
    // Dropped on the page: its bytes, not a text decoded from them.
    const gbk = readFileSync(join(vectors, 'unreadable_gbk.txt'));
    await page.evaluate((bytes) => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(bytes)], 'dropped.txt'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, [...gbk]);
    assert.deepEqual(await finished(page), expected(gbk));
    assert.equal(await page.$eval('#file-status', (e) => e.textContent!), `正在验证文件“dropped.txt”（${gbk.length} 字节）`);
    await page.close();
  });

  test('opened, one of gigabytes is too large, read no further than the limit', async () => {
    const page = await open();
    const huge = join(work, 'huge.txt');
    // Sparse: three gigabytes on no disk.
    execFileSync('truncate', ['-s', '3G', huge]);
    await (await page.$('input#file'))!.uploadFile(huge);
    assert.deepEqual(await finished(page), { heading: '无法读取', report: '记录无法读取：记录大于 256 MiB，不像抽奖记录。' });
    assert.equal(await page.$eval('#file-status', (e) => e.textContent!), '正在验证文件“huge.txt”（3.0 GB）');
    rmSync(huge);
    await page.close();
  });

  test('a long one shows its progress, is cancelled, then verified to the end', async () => {
    // 10^6 winners: a second or more even on a fast machine, so the bar is
    // sure to show (10^5 may be done before it would).
    const text = makeRecord(1_000_000, 'progress', 'value');
    const page = await open();
    await paste(page, text);
    // Cancelled in the task that shows the bar: a fast machine may end the
    // run between the bar showing and a click sent from here.
    const shown = await page.evaluate(() => new Promise<string>((done) => {
      const progress = document.getElementById('progress') as HTMLElement;
      const watch = new MutationObserver(() => {
        if (progress.hidden) return;
        watch.disconnect();
        done(document.getElementById('percent')!.textContent!);
        (document.getElementById('cancel') as HTMLButtonElement).click();
      });
      watch.observe(progress, { attributes: true, attributeFilter: ['hidden'] });
      (document.getElementById('run') as HTMLButtonElement).click();
    }));
    assert.match(shown, /^\d+%$/);
    const cancelled = await page.evaluate(() => ({
      heading: document.getElementById('verdict')!.textContent, report: document.getElementById('report')!.textContent,
      progress: (document.getElementById('progress') as HTMLElement).hidden,
    }));
    assert.equal(cancelled.heading, '已取消');
    assert.match(cancelled.report!, /取消/);
    assert.ok(cancelled.progress);
    // Ended, not hidden: a verdict of the cancelled run never comes.
    await new Promise((done) => setTimeout(done, 3000));
    assert.equal(await page.$eval('#verdict', (e) => e.textContent), '已取消');
    await page.click('#run');
    assert.deepEqual(await finished(page), expected(new TextEncoder().encode(text)));
    await page.close();
  });
});

describe('served by a static host', () => {
  test('it asks the host for the page alone and verifies as from disk', async () => {
    const html = readFileSync(join(web, 'dist/floordraw-verify.html'));
    const host = createServer((request, response) => {
      const found = request.url === '/floordraw-verify.html';
      response.writeHead(found ? 200 : 404, { 'content-type': 'text/html; charset=utf-8' });
      response.end(found ? html : '');
    });
    await new Promise<void>((done) => host.listen(0, '127.0.0.1', done));
    const url = `http://127.0.0.1:${(host.address() as AddressInfo).port}/floordraw-verify.html`;
    const page = await browser.newPage();
    const requests: string[] = [];
    page.on('request', (r) => { if (!/^(data|blob):/.test(r.url())) requests.push(r.url()); });
    await page.goto(url, { waitUntil: 'networkidle0' });
    const bytes = readFileSync(join(vectors, 'tampered_winner_changed.txt'));
    assert.deepEqual(await pasteAndVerify(page, bytes.toString('utf8')), expected(bytes));
    assert.deepEqual(requests, [url]);
    await page.close();
    host.closeAllConnections?.();
    host.close();
  });
});

describe('the drand round', () => {
  const genuine = roundOf(1000);
  const other = roundOf(2);
  const source = 'drand quicknet 第 1000 轮的 randomness';
  let server: Server;
  let base: string;
  let refused: string;

  // Relays by the first piece of the path: each fails its own way.
  const answer = (relay: string, round: number): string | null | undefined => {
    // As a forger would write it: the randomness is the signature's hash.
    const json = (r: number, signature: string) => JSON.stringify({
      round: r, randomness: createHash('sha256').update(Buffer.from(signature, 'hex')).digest('hex'), signature,
    });
    switch (relay) {
      case 'good': return round === 1000 ? json(1000, genuine.signature) : undefined;
      case 'forged': return json(round, genuine.signature.slice(0, 95) + (genuine.signature.endsWith('9') ? '8' : '9'));
      case 'borrowed': return json(round, other.signature);
      case 'earlier': return json(other.round, other.signature);
      case 'garbage': return '<html>502 Bad Gateway</html>';
      case 'hang': return null;
      default: return undefined;
    }
  };

  before(async () => {
    server = createServer((request, response) => {
      const m = /^\/(\w+)\/(\w+)\/public\/(\d+)$/.exec(request.url ?? '');
      const body = m && m[2] === CHAIN ? answer(m[1], Number(m[3])) : undefined;
      if (body === null) return;
      response.writeHead(body === undefined ? 404 : 200, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
      response.end(body ?? '{"error":"not found"}');
    });
    await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    const closed = createServer();
    await new Promise<void>((done) => closed.listen(0, '127.0.0.1', done));
    refused = `http://127.0.0.1:${(closed.address() as AddressInfo).port}`;
    await new Promise((done) => closed.close(done));
  });
  after(() => {
    server.closeAllConnections?.();
    server.close();
  });

  const cases: [string, number, string, string[], string][] = [
    ['a genuine round that is the value', 1000, genuine.randomness, ['good'], '随机值相符'],
    ['a genuine round that is not the value', 1000, 'ab'.repeat(32), ['good'], '随机值不符'],
    ['a forged signature', 1000, genuine.randomness, ['forged'], '签名无效'],
    ['another round\'s signature', 1000, genuine.randomness, ['borrowed'], '签名无效'],
    ['another round answered', 1000, genuine.randomness, ['earlier'], '轮次不对'],
    ['a relay down before a good one', 1000, genuine.randomness, ['REFUSED', 'good'], '随机值相符'],
    ['a relay answering garbage before a good one', 1000, genuine.randomness, ['garbage', 'good'], '随机值相符'],
    ['a relay that never answers before a good one', 1000, genuine.randomness, ['hang', 'good'], '随机值相符'],
    ['no relay answering', 1000, genuine.randomness, ['REFUSED', 'hang'], '没有取到'],
  ];
  for (const [what, round, value, relays, heading] of cases) {
    test(what, async () => {
      const urls = relays.map((r) => (r === 'REFUSED' ? refused : `${base}/${r}`));
      const page = await open(PHONE, `?relays=${encodeURIComponent(urls.join(','))}&relayTimeoutMs=500`);
      const record = makeRecord(3, `drand quicknet 第 ${round} 轮的 randomness`, value);
      await pasteAndVerify(page, record);
      assert.equal(await page.$eval('#beacon-round', (e) => e.textContent), String(round));
      await page.click('#beacon-fetch');
      await page.waitForFunction(() => document.getElementById('beacon-verdict')!.textContent !== '', { timeout: 30_000 });
      const shown = await page.$eval('#beacon-verdict', (e) => e.textContent);
      const text = await page.$eval('#beacon-text', (e) => e.textContent!);
      assert.equal(shown, heading, text);
      if (heading === '随机值相符') assert.ok(text.includes(`${base}/good`), text);
      await page.close();
    });
  }

  test('only http and https relays are taken from the address', async () => {
    for (const [given, first] of [
      ['javascript:alert(1),file:///etc/passwd,ftp://x', 'https://api.drand.sh/'],
      [`ftp://x,${base}/good`, `${base}/good/`],
      ['', 'https://api.drand.sh/'],
    ]) {
      const page = await open(PHONE, `?relays=${encodeURIComponent(given)}`);
      await pasteAndVerify(page, makeRecord(3, source, genuine.randomness));
      assert.equal(await page.$eval('#beacon-url', (e) => e.textContent), `${first}${CHAIN}/public/1000`, given);
      await page.close();
    }
  });

  test('pasted JSON offline, and no beacon part for a record of another source', async () => {
    const page = await open(PHONE, `?relays=${encodeURIComponent(refused)}`);
    await pasteAndVerify(page, makeRecord(3, source, genuine.randomness));
    await page.click('#beacon-offline summary');
    for (const [json, heading] of [[JSON.stringify(genuine), '随机值相符'], [JSON.stringify({ ...genuine, round: 999 }), '轮次不对'], ['not json', '不是这一轮的数据']]) {
      await page.$eval('#beacon-json', (area, t) => { (area as HTMLTextAreaElement).value = t as string; }, json);
      await page.$eval('#beacon-verdict', (e) => { e.textContent = ''; });
      await page.click('#beacon-check');
      await page.waitForFunction(() => document.getElementById('beacon-verdict')!.textContent !== '');
      assert.equal(await page.$eval('#beacon-verdict', (e) => e.textContent), heading, json);
    }
    await pasteAndVerify(page, readFileSync(join(vectors, 'lottery_negative_floors.txt'), 'utf8'));
    assert.equal(await page.$eval('#beacon', (e) => (e as HTMLElement).hidden), true);
    await page.close();
  });
});

describe('a round for hosts', () => {
  for (const [zone, local] of [['Asia/Shanghai', '2026-12-20T20:00'], ['America/New_York', '2026-12-20T07:00'], ['UTC', '2026-12-20T12:00']]) {
    test(`the thread closing at 20:00 Beijing time, typed in ${zone}`, async () => {
      const page = await browser.newPage();
      await page.emulateTimezone(zone);
      await page.setViewport(PHONE);
      await page.goto(pageUrl, { waitUntil: 'load' });
      await page.$eval('#close-time', (input, t) => {
        (input as HTMLInputElement).value = t as string;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }, local);
      const shown = await page.evaluate(() => ({
        round: document.getElementById('host-round')!.textContent,
        beijing: document.getElementById('host-beijing')!.textContent,
        source: document.getElementById('host-source')!.textContent,
      }));
      assert.equal(shown.round, '第 34988213 轮');
      assert.match(shown.beijing!, /20:00:03/);
      assert.equal(shown.source, 'drand quicknet 第 34988213 轮的 randomness');
      // What reaches the clipboard, caught on its way there.
      await page.evaluate(() => {
        navigator.clipboard.writeText = async (text: string) => { document.body.dataset.copied = text; };
      });
      await page.click('#host-copy');
      await page.waitForFunction(() => document.getElementById('host-copied')!.textContent !== '');
      assert.equal(await page.$eval('#host-copied', (e) => e.textContent), '已复制');
      assert.equal(await page.evaluate(() => document.body.dataset.copied), shown.source);
      await page.close();
    });
  }
});
