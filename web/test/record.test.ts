// The page's verifier held to the record table every verifier answers to,
// to the characters a source and a value may hold, to the records too large
// to commit, and its arithmetic to BigInt's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { Bounded } from '../src/derive';
import { cut, utf8 } from '../src/bytes';
import type { Outcome } from '../src/outcome';
import { LIMIT, verify } from '../src/record';
import { printed, reportText } from '../src/report';

const data = new URL('../../../tests/data/public_draw/', import.meta.url);

// The detail column of cases.tsv: "-", key=recomputed as printed, code@line.
function detail(o: Outcome): string {
  if (o.verdict === 0) return '-';
  if (o.verdict === 2) return o.code + (o.line !== null ? `@${o.line}` : '');
  return o.differences.map((d) => `${d.key}=${printed(d, o.count ?? 0)[1]}`).join(';');
}

test('every record of the table gives its verdict, detail and round', () => {
  const rows = readFileSync(new URL('cases.tsv', data), 'utf8')
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => line.split('\t'));
  assert.ok(rows.length > 200);
  const wrong: string[] = [];
  for (const [file, verdict, expected, round, what] of rows) {
    const o = verify(readFileSync(new URL(file, data)));
    const got = `${o.verdict} ${detail(o)} ${o.round ?? '-'}`;
    if (got !== `${verdict} ${expected} ${round}`) {
      wrong.push(`${file} (${what}): expected ${verdict} ${expected} ${round}, got ${got}`);
    }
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

// A record of the table with its source (line 6) or value (line 7) replaced.
function withLine(line: 6 | 7, text: string, value?: string): Uint8Array {
  const lines = readFileSync(new URL('drand_exclusions_replacements.txt', data), 'utf8').split('\n');
  lines[line - 1] = `${line === 6 ? 'source' : 'value'}: ${text}`;
  if (value !== undefined) lines[6] = `value: ${value}`;
  return Buffer.from(lines.join('\n'), 'utf8');
}

const hex = (c: number) => `U+${c.toString(16).toUpperCase().padStart(4, '0')}`;

test('a source holds no character the audience cannot see or reads another way', () => {
  // Each range of the refused set by its ends, and the characters just
  // outside them, which a source may hold.
  const refused = [
    [0x0000, 0x001f], [0x007f, 0x009f], [0x00ad, 0x00ad], [0x034f, 0x034f], [0x061c, 0x061c],
    [0x115f, 0x1160], [0x17b4, 0x17b5], [0x180b, 0x180f], [0x200b, 0x200f], [0x2028, 0x2029],
    [0x202a, 0x202e], [0x2060, 0x206f], [0x3164, 0x3164], [0xe000, 0xf8ff], [0xfdd0, 0xfdef],
    [0xfe00, 0xfe0f], [0xfeff, 0xfeff], [0xffa0, 0xffa0], [0xfff0, 0xfff8], [0xfffe, 0xffff],
    [0x1bca0, 0x1bca3], [0x1d173, 0x1d17a], [0x1fffe, 0x1ffff], [0xe0000, 0xe0fff],
    [0xefffe, 0xeffff], [0xf0000, 0xffffd], [0xffffe, 0xfffff], [0x100000, 0x10fffd], [0x10fffe, 0x10ffff],
  ];
  // Blanks that normalizing removes, or readable characters next to a range.
  const allowed = [
    0x0020, 0x007e, 0x00a0, 0x00a1, 0x00ac, 0x00ae, 0x034e, 0x0350, 0x061b, 0x061d, 0x115e, 0x1161, 0x17b3,
    0x17b6, 0x180a, 0x1810, 0x200a, 0x2010, 0x2027, 0x202f, 0x205f, 0x2070, 0x3000, 0x3163, 0x3165,
    0xf900, 0xfdcf, 0xfdf0, 0xfdff, 0xfe10, 0xfefe, 0xff00, 0xff9f, 0xffa1, 0xffef, 0xfff9, 0xfffd,
    0x10000, 0x1bc9f, 0x1bca4, 0x1d172, 0x1d17b, 0x1fffd, 0x20000, 0xdfffd, 0xe1000, 0xefffd,
  ];
  const wrong: string[] = [];
  const check = (c: number, expected: string) => {
    // A blank normalizes to a space inside the source; "x" keeps it inside.
    const o = verify(withLine(6, `drand x${String.fromCodePoint(c)}x ${String.fromCodePoint(0x200b)}`));
    const got = o.code === 'source-character' ? `${o.code}@${o.line} ${o.item}` : `${o.verdict}`;
    if (got !== expected) wrong.push(`${hex(c)}: expected ${expected}, got ${got}`);
  };
  for (const [low, high] of refused) {
    for (const c of new Set([low, low + 1, high - 1, high])) {
      if (c >= low && c <= high && c !== 0x0a && c !== 0x0d) check(c, `source-character@6 ${hex(c)}`);
    }
  }
  // The source of each allowed character still holds a later U+200B: the
  // first refused character is the one named.
  for (const c of allowed) check(c, `source-character@6 U+200B`);
  assert.deepEqual(wrong, []);
});

test('a value is printable ASCII words apart by single spaces', () => {
  const wrong: string[] = [];
  for (let c = 0; c <= 0x3000; c++) {
    if (c === 0x0a || c === 0x0d || (c > 0xff && c !== 0x2028 && c !== 0x200b && c !== 0x3000)) continue;
    const blank = [0x09, 0x0b, 0x0c, 0x20, 0xa0, 0x3000].includes(c);
    const o = verify(withLine(7, `1${String.fromCodePoint(c)}2`));
    const got = o.verdict === 2 ? `${o.code}@${o.line} ${o.item}` : 'read';
    const expected = blank || (c >= 0x21 && c <= 0x7e) ? 'read' : `value-character@7 ${hex(c)}`;
    if (got !== expected) wrong.push(`${hex(c)}: expected ${expected}, got ${got}`);
  }
  assert.deepEqual(wrong, []);
});

test('an empty text is reported before the characters it holds, each on its own line', () => {
  const cases: [string, Uint8Array, string][] = [
    ['a source of blanks', withLine(6, '\u3000\u00a0'), 'empty-source@6'],
    ['a source of one unseen character', withLine(6, '\u200b'), 'source-character@6 U+200B'],
    ['the first of two refused', withLine(6, 'drand \u{E0041}\u200b'), 'source-character@6 U+E0041'],
    ['a value of blanks', withLine(7, '\u2000'), 'empty-value@7'],
    ['a full-width digit in a value', withLine(7, '1\uFF12'), 'value-character@7 U+FF12'],
    ['a source refused before a value', withLine(6, 'a\u2029b', 'caf\u00e9'), 'source-character@6 U+2029'],
  ];
  for (const [what, record, expected] of cases) {
    const o = verify(record);
    assert.equal(`${o.code}@${o.line}${o.item === null ? '' : ` ${o.item}`}`, expected, what);
  }
});

test('the report names the character and the round in the words of the windows', () => {
  const base = readFileSync(new URL('drand_exclusions_replacements.txt', data), 'utf8');
  const cases: [string, Uint8Array, string][] = [
    [
      'a verified record naming a round',
      Buffer.from(base),
      '记录已通过验证：中奖楼层、候补楼层和公告指纹都与复算结果一致。\n' +
        '随机值来源是 drand quicknet 第 1234567 轮，北京时间 2023-10-05 19:57:45（UTC 2023-10-05 11:57:45）产生。',
    ],
    [
      'a record that differs, naming a round of ten digits: Beijing is a day ahead',
      withLine(6, 'drand quicknet round 9999999999'),
      '\n随机值来源是 drand quicknet 第 9999999999 轮，北京时间 2974-04-22 04:29:21（UTC 2974-04-21 20:29:21）产生。',
    ],
    [
      'a hidden character in the source',
      withLine(6, 'drand quicknet 第 1234567\u200b 轮'),
      '记录无法读取：第 6 行：公开随机值的来源中有字符 U+200B：它看不见，或者读起来和看上去不一样。',
    ],
    [
      'a character outside ASCII in the value',
      withLine(7, 'caf\u00e9'),
      '记录无法读取：第 7 行：公开随机值中有字符 U+00E9：值只能是用空格隔开的 ASCII 字母、数字和符号。',
    ],
  ];
  for (const [what, record, expected] of cases) {
    const text = reportText(verify(record));
    assert.ok(expected.startsWith('\n') ? text.endsWith(expected) : text === expected, `${what}: ${text}`);
  }
});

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

test('a long list is shown around its first difference as the whole lists would show it', () => {
  // A thousand winners and their replacements; each case changes items of
  // the lists (key, index from the start or, negative, from the end).
  const lines = readFileSync(new URL('thousand_winners.txt', data), 'utf8').split('\n');
  const at = (key: string) => lines.findIndex((l) => l.startsWith(`${key}: `));
  const cases: [string, [string, number][]][] = [
    ['the first winner', [['winners', 0]]],
    ['the second winner: one shown before it', [['winners', 1]]],
    ['the fourth winner: three shown before it, none left out', [['winners', 3]]],
    ['the fifth winner: the first left out', [['winners', 4]]],
    ['a winner in the middle', [['winners', 500]]],
    ['the tenth winner from the end: the window reaches the end', [['winners', -10]]],
    ['the seventh winner from the end', [['winners', -7]]],
    ['the last winner', [['winners', -1]]],
    ['two winners: the first difference counts', [['winners', 700], ['winners', 20]]],
    ['the first replacement', [['replacements', 0]]],
    ['the last replacement', [['replacements', -1]]],
    ['the first winner and the last replacement: every winner drawn for it', [['winners', 0], ['replacements', -1]]],
    ['a winner early, the replacements as written', [['winners', 2]]],
  ];
  for (const [what, changes] of cases) {
    const changed = lines.slice();
    for (const [key, index] of changes) {
      const line = at(key);
      const items = changed[line].slice(key.length + 2).split(', ');
      const i = index < 0 ? items.length + index : index;
      items[i] = String(Number(items[i]) + 1);
      changed[line] = `${key}: ${items.join(', ')}`;
    }
    const record = Buffer.from(changed.join('\n'), 'utf8');
    const shown = verify(record);
    const whole = verify(record, undefined, { whole: true });
    assert.deepEqual(
      shown.differences.map((d) => d.key),
      [...new Set(changes.map(([key]) => key))].sort().reverse(),
      what,
    );
    assert.equal(reportText(shown), reportText(whole), what);
    assert.deepEqual(
      shown.differences.map((d) => printed(d, shown.count ?? 0)),
      whole.differences.map((d) => printed(d, whole.count ?? 0)),
      what,
    );
  }
});

test('exclusions not written as the announcement would are named as it would write them', () => {
  // Runs at random over a few floors, written in any order, reversed or as
  // a..a; the announcement's text is the union's runs, touching ones joined.
  const lines = readFileSync(new URL('drand_exclusions_replacements.txt', data), 'utf8').split('\n');
  const line = lines.findIndex((l) => l.startsWith('exclude:'));
  let x = 12345;
  const random = (n: number) => {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    return (x >>> 8) % n;
  };
  const wrong: string[] = [];
  for (let c = 0; c < 400; c++) {
    const items: string[] = [];
    const floors = new Set<number>();
    let canonical = true;
    let end = -Infinity;
    for (let k = 1 + random(6); k > 0; k--) {
      const low = random(30) - 15;
      const high = low + [0, 0, 1, 2, 5][random(5)];
      for (let f = low; f <= high; f++) floors.add(f);
      const form = random(4);
      items.push(low === high ? (form === 0 ? `${low}..${low}` : `${low}`) : form === 0 ? `${high}..${low}` : `${low}..${high}`);
      canonical &&= !(low === high && form === 0) && !(low < high && form === 0) && low >= end + 2;
      end = high;
    }
    const sorted = [...floors].sort((a, b) => a - b);
    const runs: string[] = [];
    for (let i = 0; i < sorted.length; ) {
      let j = i;
      while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) j++;
      runs.push(i === j ? `${sorted[i]}` : `${sorted[i]}..${sorted[j]}`);
      i = j + 1;
    }
    const record = lines.slice();
    record[line] = `exclude: ${items.join(', ')}`;
    const o = verify(Buffer.from(record.join('\n'), 'utf8'));
    const expected = canonical ? 'canonical' : cut(runs.join(', '));
    const got = o.code === 'exclude-not-canonical' ? cut(o.canonical ?? '') : 'canonical';
    if (got !== expected) wrong.push(`${items.join(', ')}: expected ${expected}, got ${got}`);
  }
  assert.deepEqual(wrong, []);
});

test('a pasted text is encoded a piece at a time to the bytes TextEncoder gives', () => {
  // Pieces are a mebi of UTF-16 units: pairs and lone halves on both sides
  // of a piece's end, and texts of every width.
  const piece = 1 << 20;
  const pair = '\u{1F600}';
  const cases: [string, string][] = [
    ['empty', ''],
    ['ASCII, Chinese, a pair', `floordraw 第 1000 轮 ${pair}`],
    ['lone halves', 'a\ud800b\udc00c\udbff'],
    ['a pair across a piece\'s end', 'x'.repeat(piece - 1) + pair + 'y'],
    ['a pair ending a piece', 'x'.repeat(piece - 2) + pair + 'y'],
    ['a lone high half ending a piece', 'x'.repeat(piece - 1) + '\ud800' + 'y'],
    ['a lone low half starting a piece', 'x'.repeat(piece) + '\udc00'],
    ['three pieces of Chinese and pairs', '顶'.repeat(piece + 1) + pair.repeat(piece / 2) + '\u00e9'.repeat(piece)],
  ];
  for (const [what, text] of cases) {
    assert.deepEqual(Buffer.from(utf8(text)), Buffer.from(new TextEncoder().encode(text)), what);
  }
});

test('a word chooses w mod n, and the words at or above z are skipped', () => {
  const two64 = 1n << 64n;
  let x = 0x2545f491n; // a fixed sequence of words spread over 64 bits
  const next = () => (x = (x * 6364136223846793005n + 1442695040888963407n) % two64);
  const spread = Array.from({ length: 200 }, next);
  // And n spread over 32 bits, with words just around multiples of n, where
  // a quotient taken in doubles would be off by one.
  const ns = [1, 2, 3, 7, 200, 1e6 + 3, 2 ** 31 - 1, 2 ** 31, 2 ** 31 + 1, 3 * 2 ** 30, 2 ** 32 - 5, 2 ** 32 - 1, 2 ** 32,
    ...Array.from({ length: 40 }, () => Number(next() >> 32n) + 1)];
  for (const n of ns) {
    const z = two64 - (two64 % BigInt(n));
    const multiples = [1n, 2n, 65535n, 65536n, 1n << 32n, (1n << 32n) + 1n, z / BigInt(n) - 1n, ...spread.slice(0, 20)]
      .map((q) => (q % (z / BigInt(n))) * BigInt(n))
      .flatMap((m) => [m - 1n, m, m + 1n])
      .filter((w) => w >= 0n);
    const words = [0n, 1n, 0xffffffffn, 1n << 32n, z - 1n, z, z + 1n, two64 - 1n, (1n << 63n) + 5n, ...spread, ...multiples];
    const bounded = new Bounded(n);
    for (const w of words) {
      if (w >= two64) continue;
      const expected = w >= z ? -1 : Number(w % BigInt(n));
      const got = bounded.rank(Number(w >> 32n), Number(w & 0xffffffffn));
      assert.equal(got, expected, `n ${n}, w ${w}`);
    }
  }
});
