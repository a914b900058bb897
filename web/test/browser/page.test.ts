// The page in Debian's chromium, headless, opened from file:// as the
// audience opens it: what it loads, how it fits a phone, and that it says
// what the logic says for records pasted, opened, long and cancelled, for
// drand rounds fetched from relays that fail in each way, and for hosts.
// The release file is the page under test wherever a test needs no relay of
// its own; the tests' build (relays on this machine) is used for the rest.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import type { Browser, Page } from 'puppeteer-core';
import {
  DESKTOP, HEADINGS, PHONE, asPasted, expected, finished, launch, makeRecord, openPage, paste, pageUrl, pasteAndVerify,
  releaseFile, testPageUrl, vectors, web,
} from './chromium';
import { LIMIT } from '../../src/record';
type Round = { round: number; signature: string; randomness: string };
const rounds: Round[] = JSON.parse(readFileSync(join(web, 'test/data/quicknet-rounds.json'), 'utf8')).rounds;
const roundOf = (n: number) => rounds.find((r) => r.round === n)!;
// A round as a relay writes it.
const roundJson = (r: Round) => JSON.stringify({ round: r.round, randomness: r.randomness, signature: r.signature });
const CHAIN = '52db9ba70e0cc0f6eaf7803dd07447a1f5477735fd3f661792ba94600c84e971';

let browser: Browser;
let work: string;

function tsv(name: string): string[][] {
  return readFileSync(join(vectors, name), 'utf8').split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t'));
}

const open = (viewport: typeof PHONE | typeof DESKTOP = PHONE, query = '', url = pageUrl) => openPage(browser, viewport, query, url);

// The drand part as shown: whether it is there, and its verdict's class,
// heading and text.
async function beaconShown(page: Page) {
  return page.evaluate(() => {
    const heading = document.getElementById('beacon-verdict')!;
    const part = document.getElementById('beacon') as HTMLElement;
    return {
      shown: !part.hidden && part.offsetParent !== null,
      kind: heading.hidden ? '' : heading.className.replace('verdict', '').trim(),
      heading: heading.hidden ? '' : heading.textContent!,
      text: (document.getElementById('beacon-text') as HTMLElement).hidden ? '' : document.getElementById('beacon-text')!.textContent!,
    };
  });
}

async function fetchBeacon(page: Page) {
  await page.click('#beacon-fetch');
  await page.waitForFunction(() => document.getElementById('beacon-verdict')!.textContent !== '', { timeout: 30_000 });
  return beaconShown(page);
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'floordraw-page-'));
  browser = await launch(work);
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
    // file, verdict, detail, round
    const table = new Map(tsv('cases.tsv').map(([file, verdict, , round]) => [file, { verdict, round }]));
    const page = await open();
    for (const name of ['plain.txt', 'drand_exclusions_replacements.txt', 'tampered_winner_changed.txt',
      'tampered_fingerprint_changed.txt', 'tampered_winner_dropped.txt', 'unreadable_bad_number.txt',
      'unreadable_truncated.txt', 'around_forum_post.txt']) {
      const text = readFileSync(join(vectors, name), 'utf8');
      const row = table.get(name)!;
      const shown = await pasteAndVerify(page, text);
      assert.deepEqual(shown, expected(asPasted(text)), name);
      assert.equal(shown.heading, HEADINGS[Number(row.verdict)], name);
      assert.equal(await page.$eval('#checks', (e) => !(e as HTMLElement).hidden), shown.heading === '通过', name);
      // The round is offered for checking only beside a record that verified.
      const beacon = await beaconShown(page);
      assert.equal(beacon.shown, row.verdict === '0' && row.round !== '-', name);
      if (beacon.shown) assert.equal(await page.$eval('#beacon-round', (e) => e.textContent), row.round, name);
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

  test('opened or dropped, one past the limit is too large at once, never read', async () => {
    const page = await open();
    // Every way a page could read a file, counted: a probe that a file
    // within the limit shows working.
    await page.evaluate(() => {
      const reads: string[] = [];
      (window as unknown as { reads: string[] }).reads = reads;
      const count = (proto: object, names: string[]) => {
        for (const name of names) {
          const real = (proto as Record<string, unknown>)[name];
          if (typeof real !== 'function') continue;
          (proto as Record<string, unknown>)[name] = function (this: unknown, ...args: unknown[]) {
            reads.push(name);
            return real.apply(this, args);
          };
        }
      };
      count(Blob.prototype, ['arrayBuffer', 'text', 'stream', 'slice', 'bytes']);
      count(FileReader.prototype, ['readAsArrayBuffer', 'readAsText', 'readAsDataURL', 'readAsBinaryString']);
    });
    const reads = () => page.evaluate(() => (window as unknown as { reads: string[] }).reads.splice(0));
    const tooLarge = { heading: '无法读取', report: '记录无法读取：记录大于 256 MiB，不像抽奖记录。' };
    const huge = join(work, 'huge.txt');
    // Sparse: three gigabytes on no disk.
    execFileSync('truncate', ['-s', '3G', huge]);
    await (await page.$('input#file'))!.uploadFile(huge);
    assert.deepEqual(await finished(page), tooLarge);
    assert.equal(await page.$eval('#file-status', (e) => e.textContent!), '正在验证文件“huge.txt”（3.0 GB）');
    assert.deepEqual(await reads(), []);
    // Held: 验证 again says as much, still unread.
    await page.click('#run');
    assert.deepEqual(await finished(page), tooLarge);
    assert.deepEqual(await reads(), []);
    rmSync(huge);
    // One byte past the limit, dropped: a file made of one mebibyte's
    // references, which no page could read at once.
    await page.evaluate((limit) => {
      const mebibyte = new Blob([new Uint8Array(1 << 20)]);
      const file = new File([...Array(limit >> 20).fill(mebibyte), 'x'], 'dropped.txt');
      const files = new DataTransfer();
      files.items.add(file);
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, LIMIT);
    assert.deepEqual(await finished(page), tooLarge);
    assert.equal(await page.$eval('#file-status', (e) => e.textContent!), '正在验证文件“dropped.txt”（256.0 MB）');
    assert.deepEqual(await reads(), []);
    await (await page.$('input#file'))!.uploadFile(join(vectors, 'plain.txt'));
    assert.equal((await finished(page)).heading, '通过');
    assert.notDeepEqual(await reads(), [], 'the probe sees a read');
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
  // The relays asked, by name, since the last test began.
  let asked: string[] = [];

  // Relays by the first piece of the path: each fails its own way. "serve/N"
  // answers round N's real JSON whatever round is asked.
  const answer = (relay: string, round: number): string | null | undefined => {
    // As a forger would write it: the randomness is the signature's hash.
    const json = (r: number, signature: string) => JSON.stringify({
      round: r, randomness: createHash('sha256').update(Buffer.from(signature, 'hex')).digest('hex'), signature,
    });
    const served = /^serve(\d+)$/.exec(relay);
    if (served) return roundJson(roundOf(Number(served[1])));
    switch (relay) {
      case 'good': return round === 1000 ? roundJson(genuine) : undefined;
      case 'forged': return json(round, genuine.signature.slice(0, 95) + (genuine.signature.endsWith('9') ? '8' : '9'));
      case 'borrowed': return json(round, other.signature);
      case 'earlier': return json(other.round, other.signature);
      case 'unhashed': return JSON.stringify({ round, randomness: 'ab'.repeat(32), signature: genuine.signature });
      case 'garbage': return '<html>502 Bad Gateway</html>';
      case 'hang': return null;
      default: return undefined;
    }
  };

  before(async () => {
    server = createServer((request, response) => {
      const m = /^\/(\w+)\/(\w+)\/public\/(\d+)$/.exec(request.url ?? '');
      if (m) asked.push(m[1]);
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

  const relayUrl = (r: string) => (r === 'REFUSED' ? refused : `${base}/${r}`);
  // Long enough for a relay on this machine however busy the machine is.
  const openWith = (relays: string[], timeoutMs = 2000) =>
    open(PHONE, `?relays=${encodeURIComponent(relays.map(relayUrl).join(','))}&relayTimeoutMs=${timeoutMs}`, testPageUrl);

  // What the page's check says, by its heading; only the first is green.
  const KINDS: Record<string, string> = {
    随机值相符: 'matches', 含有这一轮的随机值: 'holds', 随机值不符: 'differs', 没有取到: 'no relay gave it',
  };

  test("each lever of a cheating host, served its round's real JSON: green for the honest record alone", async () => {
    const rows = tsv('cheating_host.tsv');
    assert.ok(rows.length > 0);
    const wrong: string[] = [];
    for (const [lever, file, served, beacon] of rows) {
      const bytes = readFileSync(join(vectors, file));
      const page = await openWith(served === '-' ? ['REFUSED'] : [`serve${served}`]);
      let text: string | null = null;
      try {
        text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      } catch {
        // Not text: no paste could carry it, so it is opened.
      }
      let shown;
      if (text !== null) {
        shown = await pasteAndVerify(page, text);
        assert.deepEqual(shown, expected(asPasted(text)), lever);
      } else {
        await (await page.$('input#file'))!.uploadFile(join(vectors, file));
        shown = await finished(page);
        assert.deepEqual(shown, expected(bytes), lever);
      }
      const part = await beaconShown(page);
      let got: string;
      if (shown.heading !== '通过') got = part.shown ? 'a drand part beside an unverified record' : 'unverified';
      else if (!part.shown) got = 'none';
      else if (served === '-') got = 'a round named, none served';
      else {
        const result = await fetchBeacon(page);
        got = KINDS[result.heading] ?? result.heading;
        if ((result.kind === 'ok') !== (got === 'matches')) got += ` shown as ${result.kind}`;
        if (got === 'holds' && !/其余各段.*核对/.test(result.text)) got += ' without saying the rest is to be checked by hand';
      }
      if (got !== beacon) wrong.push(`${lever} (${file}): expected ${beacon}, got ${got}`);
      await page.close();
    }
    assert.deepEqual(wrong, []);
  });

  // relays asked in order; what the check must decide; what it must say of each relay passed over
  const cases: [string, string, string[], string, RegExp[]][] = [
    ['a genuine round that is the value', genuine.randomness, ['good'], '随机值相符', []],
    ['a genuine round that is not the value', 'ab'.repeat(32), ['good'], '随机值不符', []],
    ['a genuine round in upper case', genuine.randomness.toUpperCase(), ['good'], '随机值不符', []],
    ['a genuine round as one word of the value', `5 1 8 ${genuine.randomness}`, ['good'], '含有这一轮的随机值', []],
    ['relays that give what is not the signed round, before a good one', genuine.randomness,
      ['garbage', 'earlier', 'forged', 'borrowed', 'unhashed', 'REFUSED', 'hang', 'good', 'never'], '随机值相符',
      [/garbage：回答不是 JSON/, new RegExp(`earlier：给出的是第 ${other.round} 轮`), /forged：签名无效/,
        /borrowed：签名无效/, /unhashed：.*randomness 不是 signature 的 SHA-256/, /连接失败/, /hang：2 秒内没有回答/]],
    ['a relay whose signed round is not the value decides as much as one whose is', 'ab'.repeat(32),
      ['forged', 'good', 'never'], '随机值不符', [/forged：签名无效/]],
    ['no relay giving the signed round', genuine.randomness, ['forged', 'earlier', 'garbage', 'REFUSED', 'hang'], '没有取到',
      [/forged：签名无效/, /earlier：给出的是第/, /garbage：回答不是 JSON/, /连接失败/, /hang：2 秒内没有回答/]],
  ];
  for (const [what, value, relays, heading, said] of cases) {
    test(what, async () => {
      asked = [];
      const page = await openWith(relays);
      assert.equal((await pasteAndVerify(page, makeRecord(3, source, value))).heading, '通过');
      assert.equal(await page.$eval('#beacon-round', (e) => e.textContent), '1000');
      const shown = await fetchBeacon(page);
      assert.equal(shown.heading, heading, shown.text);
      assert.equal(shown.kind === 'ok', heading === '随机值相符', shown.text);
      if (relays.includes('good')) assert.ok(shown.text.includes(`（数据来自 ${base}/good）`), shown.text);
      for (const line of said) assert.match(shown.text, line);
      assert.ok(!asked.includes('never'), 'no relay is asked after the one that decided');
      await page.close();
    });
  }

  test('new text pasted or typed, a file opened or dropped, or 清除 takes the verdict, the report and the round\'s check away at once', async () => {
    const page = await openWith(['good']);
    const drandRecord = makeRecord(3, source, genuine.randomness);
    const recordFile = join(work, 'drand-record.txt');
    writeFileSync(recordFile, drandRecord);
    const state = () => page.evaluate(() => {
      const hidden = (id: string) => (document.getElementById(id) as HTMLElement).hidden;
      return {
        verdict: hidden('verdict') ? '' : document.getElementById('verdict')!.textContent,
        report: !hidden('report'),
        checks: !hidden('checks'),
        beacon: !hidden('beacon'),
        beaconVerdict: document.getElementById('beacon-verdict')!.textContent,
      };
    });
    const nothing = { verdict: '', report: false, checks: false, beacon: false, beaconVerdict: '' };
    // The same record again from a file: verified anew, its round not yet checked.
    const anew = { verdict: '通过', report: true, checks: true, beacon: true, beaconVerdict: '' };
    const changes: [string, () => Promise<unknown>, typeof nothing][] = [
      ['a new paste', () => paste(page, readFileSync(join(vectors, 'plain.txt'), 'utf8')), nothing],
      ['a key typed', async () => { await page.focus('#record'); await page.keyboard.type(' '); }, nothing],
      ['a file opened', async () => {
        await (await page.$('input#file'))!.uploadFile(recordFile);
        await finished(page);
      }, anew],
      ['清除', () => page.click('#clear'), nothing],
    ];
    for (const [what, change, after] of changes) {
      assert.equal((await pasteAndVerify(page, drandRecord)).heading, '通过', what);
      assert.equal((await fetchBeacon(page)).heading, '随机值相符', what);
      await change();
      assert.deepEqual(await state(), after, what);
    }
    // Dropped on the page, with a check under way from a relay that never
    // answers: its verdict never comes to the next record.
    await page.close();
    const slow = await openWith(['hang', 'good'], 3000);
    assert.equal((await pasteAndVerify(slow, drandRecord)).heading, '通过');
    await slow.click('#beacon-fetch');
    await slow.evaluate((text) => {
      const files = new DataTransfer();
      files.items.add(new File([text], 'dropped.txt'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, makeRecord(3, source, 'cd'.repeat(32)));
    assert.equal((await finished(slow)).heading, '通过');
    const fresh = await beaconShown(slow);
    assert.deepEqual([fresh.shown, fresh.heading, fresh.text], [true, '', ''], 'the dropped record starts with no check');
    assert.equal(await slow.$eval('#beacon-fetch', (b) => (b as HTMLButtonElement).disabled || b.getAttribute('aria-disabled') === 'true'), false);
    // Past the first relay's wait: nothing from the abandoned fetch is shown.
    await new Promise((done) => setTimeout(done, 4000));
    assert.deepEqual(await beaconShown(slow), fresh);
    // Its own check is the dropped record's.
    assert.equal((await fetchBeacon(slow)).heading, '随机值不符');
    await slow.close();
    rmSync(recordFile);
  });

  test('only http and https relays are taken from the address', async () => {
    for (const [given, first] of [
      ['javascript:alert(1),file:///etc/passwd,ftp://x', 'https://api.drand.sh/'],
      [`ftp://x,${base}/good`, `${base}/good/`],
      ['', 'https://api.drand.sh/'],
    ]) {
      const page = await open(PHONE, `?relays=${encodeURIComponent(given)}`, testPageUrl);
      await pasteAndVerify(page, makeRecord(3, source, genuine.randomness));
      assert.equal(await page.$eval('#beacon-url', (e) => e.textContent), `${first}${CHAIN}/public/1000`, given);
      await page.close();
    }
  });

  test('pasted JSON offline, and no drand part for a record of another source or one that did not verify', async () => {
    const page = await openWith(['REFUSED']);
    await pasteAndVerify(page, makeRecord(3, source, genuine.randomness));
    await page.click('#beacon-offline summary');
    for (const [json, heading] of [[roundJson(genuine), '随机值相符'], [JSON.stringify({ ...genuine, round: 999 }), '轮次不对'],
      ['not json', '不是这一轮的数据']]) {
      await paste(page, json, '#beacon-json');
      await page.$eval('#beacon-verdict', (e) => { e.textContent = ''; });
      await page.click('#beacon-check');
      await page.waitForFunction(() => document.getElementById('beacon-verdict')!.textContent !== '');
      assert.equal(await page.$eval('#beacon-verdict', (e) => e.textContent), heading, json);
    }
    for (const text of [readFileSync(join(vectors, 'lottery_negative_floors.txt'), 'utf8'),
      makeRecord(3, source, genuine.randomness).replace(/winners: (\d+)/, (_, w) => `winners: ${Number(w) + 1}`)]) {
      await pasteAndVerify(page, text);
      assert.equal((await beaconShown(page)).shown, false, text);
    }
    await page.close();
  });
});

describe('the release file', () => {
  const html = readFileSync(releaseFile, 'utf8');
  const policy = () => {
    const content = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html)![1];
    return new Map(content.split(';').map((d) => d.trim().split(/\s+/)).map(([name, ...values]) => [name, values]));
  };

  test('its policy runs its own inline script and style alone and reaches https: alone', () => {
    const p = policy();
    const hash = (text: string) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
    const scripts = [...html.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/g)].map((m) => hash(m[1]));
    const styles = [...html.matchAll(/<style\b[^>]*>([\s\S]*?)<\/style>/g)].map((m) => hash(m[1]));
    assert.ok(scripts.length > 0 && styles.length > 0);
    assert.deepEqual(p.get('script-src'), scripts);
    assert.deepEqual(p.get('style-src'), styles);
    assert.deepEqual(p.get('default-src'), ["'none'"]);
    assert.deepEqual(p.get('worker-src'), ['blob:']);
    assert.deepEqual(p.get('connect-src'), ['https:']);
    assert.doesNotMatch(html, /unsafe-inline|unsafe-eval|localhost|127\.0\.0\.1|relayTimeoutMs/);
  });

  test('its SHA-256 is written beside it as sha256sum checks it', () => {
    const line = readFileSync(`${releaseFile}.sha256`, 'utf8');
    assert.equal(line, `${createHash('sha256').update(readFileSync(releaseFile)).digest('hex')}  floordraw-verify.html\n`);
    assert.match(execFileSync('sha256sum', ['-c', 'floordraw-verify.html.sha256'], { cwd: dirname(releaseFile), encoding: 'utf8' }),
      /^floordraw-verify\.html: OK$/m);
  });

  test('opened from disk under its policy it verifies a record and checks a round, with no violation, and shows its version', async () => {
    const page = await browser.newPage();
    const complaints: string[] = [];
    page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') complaints.push(m.text()); });
    page.on('pageerror', (e) => complaints.push(String(e)));
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (e) => console.error(`violation: ${e.violatedDirective} ${e.blockedURI}`));
    });
    await page.setViewport(PHONE);
    // The tests' relays in the address are not the release's to take.
    await page.goto(`${pageUrl}?relays=${encodeURIComponent('http://127.0.0.1:9/x')}&relayTimeoutMs=1`, { waitUntil: 'load' });
    const version = /^project\(floordraw VERSION ([0-9.]+)/m.exec(readFileSync(join(web, '../CMakeLists.txt'), 'utf8'))![1];
    assert.equal(await page.$eval('#version', (e) => e.textContent), `版本：floordraw ${version}`);
    const text = makeRecord(3, 'drand quicknet 第 1000 轮的 randomness', roundOf(1000).randomness);
    assert.deepEqual(await pasteAndVerify(page, text), expected(asPasted(text)));
    assert.equal(await page.$eval('#beacon-url', (e) => e.textContent), `https://api.drand.sh/${CHAIN}/public/1000`);
    // The round's check runs in the other worker.
    await page.click('#beacon-offline summary');
    await paste(page, roundJson(roundOf(1000)), '#beacon-json');
    await page.click('#beacon-check');
    await page.waitForFunction(() => document.getElementById('beacon-verdict')!.textContent !== '');
    assert.equal(await page.$eval('#beacon-verdict', (e) => e.textContent), '随机值相符');
    assert.deepEqual(complaints, []);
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
