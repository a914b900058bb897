// Prints the page's figures in headless chromium, as a reader uses it: its
// size; for genuine records of 10^5 and 10^6 winners and for hostile records
// of 100 MB, the time from Ctrl+V (a real paste) to the page's next frame and
// from a tap on 验证 to the verdict drawn, unthrottled and with the page's CPU
// slowed 4x, and the memory the verification took; beside the same records
// through the Node oracle, the program's `floordraw verify` and
// tools/verify_draw.py. For 10^6 winners, the time from a key typed in "我的
// 楼层" to its answer drawn, and what the page keeps to answer it; and the
// time from opening a link of 8 KiB to its verdict drawn. Not a test:
// nothing here fails on a slow machine.
// Usage: node web/bench/page-bench.mjs [--quick] [--only TEXT] (after node build.mjs)
//   --quick leaves out the records of 100 MB (verify_draw.py takes minutes);
//   --only keeps the records whose name holds TEXT.
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, existsSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const root = join(web, '..');
const html = join(web, 'dist/floordraw-verify.html');
const oracle = join(web, 'dist/oracle.mjs');
const maker = join(web, 'dist/bench/make-record.mjs');
const reader = join(web, 'dist/bench/verify-bench.mjs');
const floordraw = join(root, 'build/dev/src/linux/floordraw');
const quick = process.argv.includes('--quick');
const only = process.argv.includes('--only') ? process.argv[process.argv.indexOf('--only') + 1] : '';

const RECORDS = [
  { name: '10^5 winners', kind: 'genuine', size: 100_000, runs: 3 },
  { name: '10^6 winners', kind: 'genuine', size: 1_000_000, runs: 3 },
  ...(quick ? [] : [
    { name: '100 MB of winners, the last one changed', kind: 'last-differs', size: 100_000_000, runs: 1 },
    { name: '100 MB of replacements "1, 1, …", refused once read to the end', kind: 'late', size: 100_000_000, runs: 1 },
  ]),
];
const RATES = [1, 4];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(0)} ms`;
const mb = (kb) => `${(kb / 1024).toFixed(0)} MB`;

console.log(`page: ${(statSync(html).size / 1024).toFixed(1)} KB (${statSync(html).size} bytes), one file`);

// A program's wall time and peak resident memory, from GNU time.
function measured(command, args, stdin) {
  const input = stdin ? openSync(stdin, 'r') : 'ignore';
  const start = process.hrtime.bigint();
  const run = spawnSync('/usr/bin/time', ['-f', '%M', command, ...args], {
    stdio: [input, 'ignore', 'pipe'], maxBuffer: 1 << 26,
  });
  const wall = Number(process.hrtime.bigint() - start) / 1e6;
  if (stdin) closeSync(input);
  const lines = run.stderr.toString().trim().split('\n');
  return { wall, peakKb: Number(lines[lines.length - 1]), status: run.status };
}

const work = mkdtempSync(join(tmpdir(), 'floordraw-bench-'));
const profile = join(work, 'profile');
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

// This browser's renderer processes.
function renderers() {
  const found = [];
  for (const pid of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(pid)) continue;
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (command.includes('--type=renderer') && command.includes(profile)) found.push(Number(pid));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

function peakKb(pid) {
  try {
    return Number(/VmHWM:\s+([0-9]+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch {
    return 0;
  }
}

// A page of its own (a fresh renderer), a phone's size, opened at `url`;
// slow(rate) slows its CPU `rate` times. The worker's message times are
// noted: CDP slows a page's thread, and in some chromium versions not its
// workers'.
async function openPage(url = pathToFileURL(html).href) {
  const context = await browser.createBrowserContext();
  const before = new Set(renderers());
  const page = await context.newPage();
  await page.setViewport({ width: 360, height: 740, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  const cdp = await page.createCDPSession();
  const slow = (rate) => cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.evaluateOnNewDocument(() => {
    const Original = window.Worker;
    window.__worker = [];
    window.Worker = class extends Original {
      postMessage(...args) {
        const sent = performance.now();
        this.addEventListener('message', (event) => {
          if (event.data?.type === 'result' || event.data?.type === 'failed') window.__worker.push(performance.now() - sent);
        // What the page keeps for the floor lookup.
        const f = event.data?.floors;
        if (f) window.__floorsBytes = f.lows.byteLength + f.highs.byteLength + f.winners.byteLength + f.replacements.byteLength;
        });
        super.postMessage(...args);
      }
    };
  });
  await page.goto(url, { waitUntil: 'load' });
  return { context, page, slow, own: renderers().filter((pid) => !before.has(pid)) };
}

// A key typed in "我的楼层", the floor's last digit, to its answer drawn: the
// field holds the rest of it, typed before.
async function lookup(page, floor) {
  const text = String(floor);
  await page.focus('#floor');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text.slice(0, -1));
  // Listening before the key is sent: keys reach the page another way than
  // scripts do, and may overtake one.
  await page.evaluate(() => {
    window.__answered = new Promise((resolve) => {
      const answer = document.getElementById('floor-answer');
      document.addEventListener('keydown', () => {
        const start = performance.now();
        const seen = new MutationObserver(() => {
          seen.disconnect();
          requestAnimationFrame(() => setTimeout(() => resolve([performance.now() - start, answer.textContent]), 0));
        });
        seen.observe(answer, { childList: true, characterData: true, subtree: true });
      }, { capture: true, once: true });
    });
  });
  await page.keyboard.type(text.slice(-1));
  return page.evaluate(() => window.__answered);
}

// A real paste: the text goes to the clipboard by a copy event of a scratch
// box (a box holding 100 MB would lay out for minutes), then Ctrl+V in the
// record's box. Returns the time from the key to the page's next frame.
// `ready` runs between the two: 100 MB handed to a page slowed 4x takes
// longer than CDP waits, and is no part of what is timed.
async function paste(page, text, target = '#record', ready = async () => {}) {
  await page.evaluate((t) => {
    const scratch = document.createElement('textarea');
    scratch.id = 'scratch';
    scratch.value = 'x';
    document.body.append(scratch);
    scratch.select();
    document.addEventListener('copy', (event) => {
      event.clipboardData.setData('text/plain', t);
      event.preventDefault();
    }, { once: true });
  }, text);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC', { commands: ['Copy'] });
  await page.keyboard.up('Control');
  await page.evaluate(() => document.getElementById('scratch').remove());
  await ready();
  await page.focus(target);
  await page.evaluate(() => {
    window.__pasted = new Promise((resolve) => {
      document.addEventListener('keydown', (event) => {
        const start = performance.now();
        document.addEventListener('paste', () => {
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
        }, { once: true });
      }, { capture: true, once: true });
    });
  });
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA', { commands: ['SelectAll'] });
  await page.keyboard.press('KeyV', { commands: ['Paste'] });
  await page.keyboard.up('Control');
  return page.evaluate(() => window.__pasted);
}

// A tap on 验证 to the verdict drawn; meanwhile the worker's JS heap is read
// every few milliseconds, and the renderer's peak resident memory (the
// worker's typed arrays are outside its heap) is taken from a reset.
async function tap(page, own) {
  let heapPeak = 0;
  let reading = true;
  const watch = (worker) => {
    void (async () => {
      while (reading) {
        try {
          heapPeak = Math.max(heapPeak, (await worker.client.send('Runtime.getHeapUsage')).usedSize);
        } catch {
          return; // the worker ended
        }
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
    })();
  };
  page.on('workercreated', watch);
  const before = new Map(own.map((pid) => [pid, peakKb(pid)]));
  for (const pid of own) writeFileSync(`/proc/${pid}/clear_refs`, '5');
  const resting = new Map(own.map((pid) => [pid, peakKb(pid)]));
  const shown = page.evaluate(() => new Promise((resolve) => {
    const verdict = document.getElementById('verdict');
    const run = document.getElementById('run');
    let start = 0;
    run.addEventListener('touchstart', () => { start = performance.now(); }, { capture: true, once: true });
    const seen = new MutationObserver(() => {
      if (verdict.hidden || run.disabled) return;
      seen.disconnect();
      requestAnimationFrame(() => setTimeout(() => resolve([performance.now() - start, verdict.textContent]), 0));
    });
    seen.observe(verdict, { attributes: true, childList: true });
  }));
  await page.tap('#run');
  const [time, heading] = await shown;
  reading = false;
  page.off('workercreated', watch);
  const worker = await page.evaluate(() => window.__worker.at(-1) ?? NaN);
  // The renderer that ran it is the one whose peak rose most.
  let rise = 0;
  for (const pid of own) rise = Math.max(rise, peakKb(pid) - resting.get(pid));
  return { time, heading, worker, heapPeak, rise, peakBefore: Math.max(...before.values()) };
}

try {
  for (const { name, kind, size, runs } of RECORDS.filter((r) => r.name.includes(only))) {
    const file = join(work, `${kind}-${size}.txt`);
    writeFileSync(file, execFileSync('node', [maker, kind, String(size)], { maxBuffer: 1 << 28 }));
    const bytes = statSync(file).size;
    const text = readFileSync(file, 'utf8');
    console.log(`${name} (${(bytes / 1048576).toFixed(1)} MB):`);
    // The worker's time unthrottled: CDP slows a page's thread, not its
    // workers' (their targets refuse it), so a phone's is estimated from it.
    let unthrottled = NaN;
    for (const rate of RATES) {
      const { context, page, own, slow } = await openPage();
      const pasted = await paste(page, text, '#record', () => slow(rate));
      const taps = [];
      for (let i = 0; i < runs; i++) taps.push(await tap(page, own));
      // The last winner (the winners scanned whole) and a floor not drawn
      // (both lists scanned).
      const lookups = [];
      if (kind === 'genuine' && size === 1_000_000) {
        const winners = /^winners: (.*)$/m.exec(text)[1].split(', ').map(Number);
        const drawn = new Set(winners);
        let missed = 1;
        while (drawn.has(missed)) missed++;
        for (const floor of [winners[winners.length - 1], missed]) {
          const times = [];
          let answer = '';
          for (let i = 0; i < 5; i++) [times[i], answer] = await lookup(page, floor);
          lookups.push(`${answer} ${ms(median(times))}`);
        }
        lookups.push(`lists kept by the page ${(await page.evaluate(() => window.__floorsBytes ?? 0) / 1048576).toFixed(1)} MB`);
      }
      await context.close();
      const t = median(taps.map((x) => x.time));
      const w = median(taps.map((x) => x.worker));
      const heap = Math.max(...taps.map((x) => x.heapPeak));
      const rise = Math.max(...taps.map((x) => x.rise));
      if (rate === 1) unthrottled = w;
      const slowed = rate > 1 ? `, CPU slowed ${rate}x (the page's thread; the worker's is not)` : ', unthrottled';
      console.log(`  page${slowed}: ${taps[0].heading}`);
      console.log(`    paste → next frame ${ms(pasted)}; tap → verdict ${ms(t)}${runs > 1 ? ` (median of ${runs})` : ''}, ` +
        `of which the worker ${ms(w)}` +
        (rate > 1 ? `; with the worker's unthrottled time ${rate}x too: about ${ms(t - w + rate * unthrottled)}` : ''));
      console.log(`    memory: worker JS heap at most ${(heap / 1048576).toFixed(1)} MB; ` +
        `renderer's peak resident memory rose ${mb(rise)} over the tap (the page's record already held)`);
      if (lookups.length) console.log(`    我的楼层, a key to its answer drawn (median of 5): ${lookups.join('; ')}`);
    }
    const oracleInput = join(work, 'oracle-input');
    writeFileSync(oracleInput, Buffer.concat([Buffer.from(`${bytes}\n`), readFileSync(file)]));
    const sides = [
      ['node dist/oracle.mjs (lists in full)', 'node', [oracle], oracleInput],
      ['node, the worker\'s reader and report', 'node', [reader, '--record', file]],
      ['floordraw verify', floordraw, ['verify', file]],
      ['python3 verify_draw.py', 'python3', [join(root, 'tools/verify_draw.py'), file]],
    ];
    for (const [what, command, args, stdin] of sides) {
      if (command !== 'node' && command !== 'python3' && !existsSync(command)) {
        console.log(`  ${what}: not built`);
        continue;
      }
      const times = [];
      let last;
      for (let i = 0; i < runs; i++) times.push((last = measured(command, args, stdin)).wall);
      console.log(`  ${what.padEnd(38)} ${ms(median(times)).padStart(9)}, peak resident ${mb(last.peakKb)}, exit ${last.status}`);
    }
    rmSync(oracleInput);
    rmSync(file);
  }

  // A link of 8 KiB opened, as from a post: from the navigation's start to
  // the verdict drawn. The largest genuine record of 1..2·10^9 a link holds.
  let winners = 700;
  let record;
  for (;;) {
    record = execFileSync('node', [maker, 'genuine', String(winners)]);
    if (record.length <= 8192) break;
    winners -= Math.ceil((record.length - 8192) / 11);
  }
  const link = `${pathToFileURL(html).href}#record=${record.toString('base64url')}`;
  for (const rate of RATES) {
    const times = [];
    let heading = '';
    for (let i = 0; i < 5; i++) {
      const { context, page, slow } = await openPage('about:blank');
      await slow(rate);
      await page.evaluateOnNewDocument(() => {
        document.addEventListener('DOMContentLoaded', () => {
          const verdict = document.getElementById('verdict');
          const seen = new MutationObserver(() => {
            if (verdict.hidden) return;
            seen.disconnect();
            requestAnimationFrame(() => setTimeout(() => { window.__verdict = [performance.now(), verdict.textContent]; }, 0));
          });
          seen.observe(verdict, { attributes: true, childList: true });
        });
      });
      await page.goto(link, { waitUntil: 'load' });
      await page.waitForFunction(() => window.__verdict);
      [times[i], heading] = await page.evaluate(() => window.__verdict);
      await context.close();
    }
    console.log(`link of ${record.length} bytes (${winners} winners, ${link.length - link.indexOf('#record=') - 8} characters of base64url), ` +
      `${rate > 1 ? `CPU slowed ${rate}x` : 'unthrottled'}: opened → verdict drawn ${ms(median(times))} (median of 5), ${heading}`);
  }

  // The beacon's check, a BLS pairing, from a click on 核对 (pasted JSON) to
  // its verdict: in a worker, so it never holds the page up.
  const round = JSON.parse(readFileSync(join(web, 'test/data/quicknet-rounds.json'), 'utf8')).rounds
    .find((r) => r.round === 1000);
  const { context, page } = await openPage();
  await paste(page, execFileSync('python3', [
    join(web, 'test/browser/make_record.py'), '1', '500', '3', 'drand quicknet 第 1000 轮的 randomness', round.randomness],
  { encoding: 'utf8' }));
  await page.click('#run');
  await page.waitForFunction(() => !document.getElementById('beacon').hidden);
  await page.click('#beacon-offline summary');
  await paste(page, JSON.stringify(round), '#beacon-json');
  const checks = [];
  for (let i = 0; i < 3; i++) {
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
  await context.close();
  console.log(`drand round check (pasted JSON, worker started each time): ${ms(median(checks))}, median of 3`);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
