// The page's verifier held to the record table every verifier answers to,
// to the records too large to commit, and its arithmetic to BigInt's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { Bounded } from '../src/derive';
import { LIMIT, Outcome, verify } from '../src/record';
import { printed } from '../src/report';

const data = new URL('../../../tests/data/public_draw/', import.meta.url);

// The detail column of cases.tsv: "-", key=recomputed as printed, code@line.
function detail(o: Outcome): string {
  if (o.verdict === 0) return '-';
  if (o.verdict === 2) return o.code + (o.line !== null ? `@${o.line}` : '');
  return o.differences.map((d) => `${d.key}=${printed(d, o.count ?? 0)[1]}`).join(';');
}

test('every record of the table gives its verdict and detail', () => {
  const rows = readFileSync(new URL('cases.tsv', data), 'utf8')
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => line.split('\t'));
  assert.ok(rows.length > 200);
  const wrong: string[] = [];
  for (const [file, verdict, expected, what] of rows) {
    const o = verify(readFileSync(new URL(file, data)));
    const got = `${o.verdict} ${detail(o)}`;
    if (got !== `${verdict} ${expected}`) wrong.push(`${file} (${what}): expected ${verdict} ${expected}, got ${got}`);
    for (const d of o.differences) {
      const [claimed, recomputed] = printed(d, o.count ?? 0);
      if (claimed === recomputed) wrong.push(`${file}: ${d.key} reported as different is not`);
    }
  }
  assert.deepEqual(wrong, []);
});

function concat(...parts: (string | Uint8Array)[]): Uint8Array {
  return Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p, 'utf8') : p)));
}

test('records too large to commit: their verdicts within the work their length allows', async (t) => {
  const d = readFileSync(new URL('drand_exclusions_replacements.txt', data), 'utf8');
  const lines = d.split('\n');
  const count = 2 ** 31 - 1;
  const announced =
    'floordraw-draw-v1\nfirst: -2147483648\nlast: 2147483647\n' +
    `count: ${count}\nexclude:\nsource: 比特币第 930000 个区块的哈希\n`;
  const cases: [string, () => Uint8Array, string][] = [
    [
      'count of the full range, one winner listed',
      () =>
        concat(
          announced,
          'value: 00000000000000000001\nwinners: 5\nreplacements:\n',
          `fingerprint: ${createHash('sha256').update(announced).digest('hex')}\n`,
        ),
      `1 winners=(not drawn: the record lists 1 winners, count is ${count})`,
    ],
    [
      '50 MB of replacements',
      () =>
        concat(
          lines.slice(0, 8).join('\n'),
          '\nreplacements: ',
          Buffer.alloc(3 * Math.floor((50 * 2 ** 20) / 3), '1, '),
          '1\n',
          lines[9] + '\n',
        ),
      '2 replacements-above-eligible@9',
    ],
    [
      'a number of 50 MB',
      () =>
        concat(
          lines.slice(0, 7).join('\n'),
          '\nwinners: 64, 62, 4',
          Buffer.alloc(50 * 2 ** 20, '8'),
          '\n',
          lines.slice(8).join('\n'),
        ),
      '2 bad-number@8',
    ],
    [
      '20 MB of a post before the record',
      () => concat(Buffer.alloc(21 * Math.floor((20 * 2 ** 20) / 7), '顶 up '), '\n', d),
      '0 -',
    ],
    [
      'one byte over the limit',
      () => {
        const record = Buffer.alloc(LIMIT + 1, ' ');
        record.write(d);
        return record;
      },
      '2 too-large',
    ],
  ];
  for (const [what, make, expected] of cases) {
    await t.test(what, () => {
      const o = verify(make());
      assert.equal(`${o.verdict} ${detail(o)}`, expected);
    });
  }
});

test('progress is heard on a large record, never going back, and ends at its total', () => {
  const d = readFileSync(new URL('thousand_winners.txt', data));
  const record = concat(Buffer.alloc(60 * 2 ** 20, 'x\r\n'), '\n', d);
  const heard: [number, number][] = [];
  const o = verify(record, (done, total) => heard.push([done, total]));
  assert.equal(o.verdict, 0);
  assert.ok(heard.length >= 3, `${heard.length} reports`);
  const total = heard[0][1];
  for (let i = 0; i < heard.length; i++) {
    assert.equal(heard[i][1], total);
    assert.ok(heard[i][0] <= total);
    if (i > 0) assert.ok(heard[i][0] >= heard[i - 1][0], `report ${i} goes back`);
  }
  assert.equal(heard[heard.length - 1][0], total);
});

test('a word chooses w mod n, and the words at or above z are skipped', () => {
  const two64 = 1n << 64n;
  const ns = [1, 2, 3, 7, 200, 1e6 + 3, 2 ** 31 - 1, 2 ** 31, 2 ** 31 + 1, 3 * 2 ** 30, 2 ** 32 - 5, 2 ** 32 - 1, 2 ** 32];
  let x = 0x2545f491n; // a fixed sequence of words spread over 64 bits
  const spread = Array.from({ length: 200 }, () => (x = (x * 6364136223846793005n + 1442695040888963407n) % two64));
  for (const n of ns) {
    const z = two64 - (two64 % BigInt(n));
    const words = [0n, 1n, 0xffffffffn, 1n << 32n, z - 1n, z, z + 1n, two64 - 1n, (1n << 63n) + 5n, ...spread];
    const bounded = new Bounded(n);
    for (const w of words) {
      if (w >= two64) continue;
      const expected = w >= z ? -1 : Number(w % BigInt(n));
      const got = bounded.rank(Number(w >> 32n), Number(w & 0xffffffffn));
      assert.equal(got, expected, `n ${n}, w ${w}`);
    }
  }
});
