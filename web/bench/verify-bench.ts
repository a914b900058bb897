// How long the page's verifier takes on records of 10^5 and 10^6 winners,
// beside verify_draw.py and the program's `floordraw verify` on the same
// records. Prints figures; holds nothing to a limit.
// Usage: node web/dist/bench/verify-bench.mjs [--floordraw PATH]
//        node web/dist/bench/verify-bench.mjs --record FILE
// With --record it verifies that one file once, as the page's worker would,
// and prints the verdict, the time, what the process held at the end (run it
// under /usr/bin/time -f %M for the peak) and, for a verified record, what
// the page keeps for its floor lookup.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { announcementText, draw, fingerprint, seedOf } from '../src/derive';
import { verify } from '../src/record';
import { reportText } from '../src/report';

const root = fileURLToPath(new URL('../../../', import.meta.url));
const option = process.argv.indexOf('--floordraw');
const floordraw = option > 0 ? process.argv[option + 1] : join(root, 'build/dev/src/linux/floordraw');

// A record as the program writes it: a range of a hundred times the floors
// drawn, a few runs excluded, ten replacements.
function record(winners: number): Uint8Array {
  const first = 1;
  const last = 100 * winners;
  const lows = Int32Array.from([1, 17, 25, 1000]);
  const highs = Int32Array.from([1, 19, 25, 1999]);
  const runs = { lows, highs, length: lows.length };
  const n = last - first + 1 - (1 + 3 + 1 + 1000);
  const source = 'drand quicknet 第 34989412 轮的 randomness';
  const value = '87cf0195bcec2cb10323190db665aba6fc45e554250963b9d659062a77b3536e';
  const announcement = announcementText(first, last, winners, runs, source);
  const drawn = draw(first, runs, n, seedOf(announcement, value), winners + 10);
  const text =
    announcement +
    `value: ${value}\nwinners: ${Array.from(drawn.subarray(0, winners)).join(', ')}\n` +
    `replacements: ${Array.from(drawn.subarray(winners)).join(', ')}\n` +
    `fingerprint: ${fingerprint(announcement)}\n`;
  return new TextEncoder().encode(text);
}

function best(runs: number, run: () => void): number {
  let fastest = Infinity;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    run();
    fastest = Math.min(fastest, performance.now() - start);
  }
  return fastest;
}

function external(command: string[], file: string): number | string {
  if (!existsSync(command[0])) return 'not here';
  let status: number | null = 0;
  const ms = best(3, () => {
    status = spawnSync(command[0], [...command.slice(1), file], { stdio: 'ignore' }).status;
  });
  return status === 0 ? ms : `exit ${status}`;
}

function one(file: string): void {
  const bytes = readFileSync(file);
  const start = performance.now();
  const cpu = process.cpuUsage();
  const o = verify(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.length), undefined, { floors: true });
  const report = reportText(o);
  const ms = performance.now() - start;
  const used = process.cpuUsage(cpu);
  const m = process.memoryUsage();
  const mb = (x: number) => `${(x / 1048576).toFixed(1)} MB`;
  const f = o.floors;
  const kept = f ? f.lows.byteLength + f.highs.byteLength + f.winners.byteLength + f.replacements.byteLength : 0;
  console.log(
    `verdict ${o.verdict} ${o.code ?? ''} in ${ms.toFixed(0)} ms (${((used.user + used.system) / 1000).toFixed(0)} ms of CPU); record ${mb(bytes.length)}, report ${report.length} chars; ` +
      `at the end: heap ${mb(m.heapUsed)}, array buffers ${mb(m.arrayBuffers)}, rss ${mb(m.rss)}; ` +
      `kept for the floor lookup ${mb(kept)}`,
  );
}

const single = process.argv.indexOf('--record');
if (single > 0) {
  one(process.argv[single + 1]);
  process.exit(0);
}

const folder = mkdtempSync(join(tmpdir(), 'verify-bench-'));
try {
  console.log('winners   bytes       page (Node)   verify_draw.py        floordraw verify');
  for (const winners of [1e5, 1e6]) {
    const bytes = record(winners);
    const file = join(folder, `record-${winners}.txt`);
    writeFileSync(file, bytes);
    let verdict = -1;
    const page = best(3, () => {
      verdict = verify(bytes).verdict;
    });
    if (verdict !== 0) throw new Error(`the record of ${winners} winners gives verdict ${verdict}`);
    const side = (ms: number | string): string =>
      typeof ms === 'string' ? ms.padEnd(22) : `${ms.toFixed(0)} ms (×${(ms / page).toFixed(2)})`.padEnd(22);
    console.log(
      `${String(winners).padEnd(10)}${String(bytes.length).padEnd(12)}${`${page.toFixed(0)} ms`.padEnd(14)}` +
        side(external(['/usr/bin/python3', join(root, 'tools/verify_draw.py')], file)) +
        side(external([floordraw, 'verify'], file)),
    );
  }
  console.log('(best of 3 runs each; the others as processes, their start included; ×: time over the page\'s)');
} finally {
  rmSync(folder, { recursive: true, force: true });
}
