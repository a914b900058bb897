import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { bls12_381 } from '@noble/curves/bls12-381';
import { sha256 } from '@noble/hashes/sha2';
import { bytesToHex, hexToBytes } from '@noble/hashes/utils';
import {
  QUICKNET,
  beaconText,
  checkBeacon,
  fetchFailureText,
  fetchRound,
  firstRoundAfter,
  quicknetRound,
  roundTime,
  suggestedSource,
  timesText,
  type BeaconResult,
} from '../src/drand';
import { verify } from '../src/record';

interface Round {
  round: number;
  signature: string;
  randomness: string;
}

const here = new URL('.', import.meta.url);
const ROUNDS: Round[] = JSON.parse(
  readFileSync(new URL('../../test/data/quicknet-rounds.json', here), 'utf8'),
).rounds;
const SUGGESTIONS = readFileSync(new URL('../../../tests/data/drand_suggestion.tsv', here), 'utf8')
  .split('\n')
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => {
    const [closing, round, time, source] = line.split('\t');
    return { closing: Number(closing), round: Number(round), time: Number(time), source };
  });

const byRound = (n: number) => {
  const r = ROUNDS.find((r) => r.round === n);
  assert.ok(r, `round ${n} is in quicknet-rounds.json`);
  return r;
};

const DRAWS = new URL('../../../tests/data/public_draw/', here);

// The rows of a table of tests/data/public_draw, split at its tabs.
function table(name: string): string[][] {
  return readFileSync(new URL(name, DRAWS), 'utf8')
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => line.split('\t'));
}

// A relay's answer, with the randomness field made to agree with whatever
// signature it carries, so that only the signature decides.
function answer(round: number, signature: string): string {
  const randomness = bytesToHex(sha256(hexToBytes(signature)));
  return JSON.stringify({ round, randomness, signature });
}

test('real quicknet rounds verify and their randomness is the signature hash', () => {
  assert.ok(ROUNDS.length >= 4);
  for (const r of ROUNDS) {
    const result = checkBeacon(r.round, answer(r.round, r.signature), r.randomness);
    assert.deepEqual(result, { kind: 'matches', round: r.round, randomness: r.randomness });
    // As a relay writes it, with the fields in its own order.
    const relayJson =
      `{"round":${r.round},"randomness":"${r.randomness}",` + `"signature":"${r.signature}"}`;
    assert.equal(checkBeacon(r.round, relayJson, r.randomness).kind, 'matches');
  }
});

test('the value matches when it is the randomness as drand writes it, and holds it as one of its words', () => {
  const r = byRound(1000);
  const cases: [string, string, BeaconResult['kind']][] = [
    ['exact', r.randomness, 'matches'],
    ['blanks around it', `\u3000${r.randomness} `, 'matches'],
    ['upper case', r.randomness.toUpperCase(), 'differs'],
    ['one letter upper case', r.randomness.replace(/[a-f]/, (c) => c.toUpperCase()), 'differs'],
    ['inside a combined value', `5 1 8 ${r.randomness}`, 'holds'],
    ['between other blanks', `\u30005\u00a0${r.randomness}\t1`, 'holds'],
    ['twice', `${r.randomness} ${r.randomness}`, 'holds'],
    ['upper case inside a combined value', `5 ${r.randomness.toUpperCase()}`, 'differs'],
    ['another round', byRound(3).randomness, 'differs'],
    ['glued to other text', `${r.randomness}x`, 'differs'],
    ['glued after a digit', `8${r.randomness}`, 'differs'],
    ['a prefix only', r.randomness.slice(0, 63), 'differs'],
    ['the signature', r.signature, 'differs'],
    ['empty', '', 'differs'],
  ];
  for (const [what, value, kind] of cases) {
    const result = checkBeacon(1000, answer(1000, r.signature), value);
    assert.equal(result.kind, kind, what);
    if (result.kind !== 'malformed') assert.equal(result.round, 1000, what);
    if (result.kind === 'holds' || result.kind === 'differs') assert.equal(result.randomness, r.randomness, what);
  }
});

test('a signature that is not round N under the key is refused', () => {
  const r = byRound(1000);
  const bytes = hexToBytes(r.signature);
  bytes[47] ^= 0x01;
  const oneByte = bytesToHex(bytes);
  const coder = bls12_381.shortSignatures.Signature;
  const generator = bytesToHex(coder.toBytes(bls12_381.G1.Point.BASE));
  const negated = bytesToHex(coder.toBytes(coder.fromHex(r.signature).negate()));
  const infinity = 'c0' + '00'.repeat(47);
  const cases: [string, number, string][] = [
    ['one byte changed', 1000, oneByte],
    ['a valid point that is not the signature', 1000, generator],
    ['the signature negated (its sort flag flipped)', 1000, negated],
    ['the point at infinity', 1000, infinity],
    ["round 3's signature under round 1000", 1000, byRound(3).signature],
    ["round 1000's signature under round 1001", 1001, r.signature],
    ['upper-case hex of round 2 under round 3', 3, byRound(2).signature.toUpperCase()],
  ];
  for (const [what, round, signature] of cases) {
    const value = bytesToHex(sha256(hexToBytes(signature)));
    const result = checkBeacon(round, answer(round, signature), value);
    assert.deepEqual(result, { kind: 'bad-signature', round }, what);
  }
  // Upper-case hex of a genuine signature is the same signature.
  const upper = answer(2, byRound(2).signature.toUpperCase());
  assert.equal(checkBeacon(2, upper, byRound(2).randomness).kind, 'matches');
});

test("another round's answer is reported as that round, before any signature check", () => {
  const r = byRound(1000);
  assert.deepEqual(checkBeacon(1001, answer(1000, r.signature), r.randomness), {
    kind: 'wrong-round',
    round: 1001,
    answered: 1000,
  });
  // Its signature is never looked at: a forged one gives the same.
  assert.deepEqual(checkBeacon(5, answer(6, 'ab'.repeat(48)), ''), {
    kind: 'wrong-round',
    round: 5,
    answered: 6,
  });
});

test('what is not a round of JSON is malformed', () => {
  const r = byRound(1000);
  const good = { round: 1000, randomness: r.randomness, signature: r.signature };
  const json = (fields: Record<string, unknown>) => JSON.stringify({ ...good, ...fields });
  const cases: [string, string][] = [
    ['empty', ''],
    ['garbage', 'not json at all'],
    ['an HTML error page', '<html><body>502 Bad Gateway</body></html>'],
    ['an array', `[${json({})}]`],
    ['null', 'null'],
    ['a number', '1000'],
    ['a string', JSON.stringify(json({}))],
    ['the round as a string', json({ round: '1000' })],
    ['a fractional round', json({ round: 1000.5 })],
    ['round zero', json({ round: 0 })],
    ['a negative round', json({ round: -1000 })],
    ['a round beyond 2^53', json({ round: 2 ** 60 })],
    ['no round', JSON.stringify({ signature: r.signature })],
    ['no signature', JSON.stringify({ round: 1000, randomness: r.randomness })],
    ['the signature as a number', json({ signature: 12345 })],
    ['the signature as bytes', json({ signature: Array.from(hexToBytes(r.signature)) })],
    ['a signature one hex digit short', json({ signature: r.signature.slice(1) })],
    ['a signature one byte long', json({ signature: r.signature + '00' })],
    ['a G2-sized signature', json({ signature: r.signature + r.signature })],
    ['a signature with a non-hex digit', json({ signature: 'g' + r.signature.slice(1) })],
    ['a signature with a 0x prefix', json({ signature: '0x' + r.signature.slice(2) })],
    ['randomness of the wrong length', json({ randomness: r.randomness + '00' })],
    ['randomness as a number', json({ randomness: 7 })],
    ["randomness that is not the signature's hash", json({ randomness: byRound(3).randomness })],
    ['huge', json({ padding: 'x'.repeat(70 * 1024) })],
  ];
  for (const [what, text] of cases) {
    const result = checkBeacon(1000, text, r.randomness);
    assert.equal(result.kind, 'malformed', what);
  }
  // Fields a relay adds do not matter.
  const extra = json({ previous_signature: '', extra: [1] });
  assert.equal(checkBeacon(1000, extra, r.randomness).kind, 'matches');
});

test('which round a source names', () => {
  const cases: [string, string, number | null][] = [
    ["the program's suggestion", 'drand quicknet 第 34989412 轮的 randomness', 34989412],
    ['no blanks around the number', 'drand quicknet 第34989412轮的 randomness', 34989412],
    ['round N', 'drand quicknet round 1000 randomness', 1000],
    ['round N in capitals', 'DRAND QuickNet ROUND 1000', 1000],
    ['round with no blank', 'drand quicknet round1000', 1000],
    ['round N then ASCII punctuation', 'drand quicknet (round 1000).', 1000],
    ['round N then a blank and 轮', 'drand quicknet round 7 轮', 7],
    [
      'combined with a lottery',
      '2026年12月20日 福彩3D 开奖号码，接 drand quicknet 第 34989412 轮的 randomness',
      34989412,
    ],
    ['the largest round', 'drand quicknet round 9999999999', 9999999999],
    ['eleven digits', 'drand quicknet round 10000000000', null],
    ['beyond 2^53', 'drand quicknet round 123456789012345678901234567890', null],
    ['two rounds', 'drand quicknet 第 5 轮和第 6 轮', null],
    ['the same round twice', 'drand quicknet 第 5 轮 (round 5)', null],
    ['drand mainnet', 'drand mainnet 第 5 轮的 randomness', null],
    ['drand alone', 'drand 第 5 轮的 randomness', null],
    ['quicknet without a blank', 'drand-quicknet 第 5 轮', null],
    ['quicknet after a no-break space', 'drand\u00a0quicknet 第 5 轮', null],
    ['no round', 'drand quicknet 的 randomness', null],
    ['a leading zero', 'drand quicknet 第 05 轮', null],
    ['round zero', 'drand quicknet round 0', null],
    ['a thousands separator', 'drand quicknet round 1,000', null],
    ['a full-width comma between digits', 'drand quicknet 第 1，000 轮', null],
    ['digits apart by a blank', 'drand quicknet 第 12 34 轮', null],
    ['a comma after the digits', 'drand quicknet round 1000, then 5', 1000],
    ['round N glued to a letter', 'drand quicknet round 1000x', null],
    ['round N then CJK text', 'drand quicknet round 1000的', null],
    ['two blanks before the number', 'drand quicknet 第  5 轮', null],
    ['"round" inside a word', 'drand quicknet 第 5 轮, around 6 pm', 5],
    ['"round" starting a word', 'drand quicknet roundabout 第 5 轮', 5],
    ['"round" after a letter outside ASCII', 'drand quicknet éround 5', 5],
    ['第 with no 轮', 'drand quicknet 第 5 个 round 6', 6],
    ['the Kelvin sign is not a k', 'drand quic\u212anet round 5', null],
    ['empty', '', null],
    // Digits of other scripts make a mention that names no round; which
    // characters are digits is the guide's table, astral ones included.
    ['full-width digits', 'drand quicknet 第 ５ 轮', null],
    ['a mathematical digit after ASCII ones', 'drand quicknet round 5\u{1D7CF}', null],
    ['the last of the fifty mathematical digits', 'drand quicknet 第 \u{1D7FF} 轮 round 7', null],
    ['just past them', 'drand quicknet 第 \u{1D800} 轮 round 7', 7],
    ['the last of the twenty Myanmar Extended-C digits', 'drand quicknet 第 \u{116E3} 轮 round 7', null],
    ['just past them', 'drand quicknet 第 \u{116E4} 轮 round 7', 7],
    ['Kirat Rai digits, new in Unicode 16', 'drand quicknet 第 \u{16D70} 轮 round 7', null],
    ['Garay digits, new in Unicode 16', 'drand quicknet 第 \u{10D40} 轮 round 7', null],
    ['a separator then an astral digit', 'drand quicknet round 5,\u{1D7CE}', null],
    ['a Chinese numeral is no digit', 'drand quicknet 第五轮 round 7', 7],
    ['a superscript is no digit', 'drand quicknet 第 \u00b2 轮 round 7', 7],
  ];
  for (const [what, source, round] of cases) assert.equal(quicknetRound(source), round, what);
});

// A JSON string literal, as the tables write a source: "\u0661" escapes and all.
function jsonText(literal: string): string {
  const text: unknown = JSON.parse(literal);
  assert.equal(typeof text, 'string', literal);
  return text as string;
}

test("every source of the round rule's table names the round it gives", () => {
  const rows = table('rounds.tsv');
  assert.ok(rows.length > 0);
  const wrong: string[] = [];
  for (const [literal, round, what] of rows) {
    const got = quicknetRound(jsonText(literal));
    if (String(got ?? '-') !== round) wrong.push(`${literal} (${what}): expected ${round}, got ${got ?? '-'}`);
  }
  assert.deepEqual(wrong, []);
});

test("no lever of a cheating host turns the page's drand check green but the honest one", () => {
  const rows = table('cheating_host.tsv');
  assert.ok(rows.length > 0);
  const wrong: string[] = [];
  for (const [lever, file, served, beacon] of rows) {
    const o = verify(readFileSync(new URL(file, DRAWS)));
    let got: string;
    if (o.verdict !== 0) {
      got = 'unverified';
    } else if (o.round === null) {
      got = 'none';
    } else if (served === '-') {
      got = `round ${o.round} named, none served`;
    } else {
      const r = byRound(Number(served));
      const json = JSON.stringify({ round: r.round, randomness: r.randomness, signature: r.signature });
      got = checkBeacon(o.round, json, o.value!).kind;
    }
    assert.equal(o.round, o.verdict === 2 ? null : quicknetRound(o.source!), lever);
    if (got !== beacon) wrong.push(`${lever} (${file}): expected ${beacon}, got ${got}`);
  }
  assert.deepEqual(wrong, []);
});

test('the suggested round for a closing time, its time and its source text', () => {
  assert.ok(SUGGESTIONS.length > 0);
  for (const s of SUGGESTIONS) {
    assert.equal(firstRoundAfter(s.closing), s.round, `after ${s.closing}`);
    assert.equal(roundTime(s.round), s.time, `time of ${s.round}`);
    assert.ok(s.time > s.closing, `round ${s.round} comes after ${s.closing}`);
    assert.equal(suggestedSource(s.round), s.source);
    assert.equal(quicknetRound(s.source), s.round);
  }
  // Whatever round is suggested, the page reads it back.
  for (const round of [1, 9, 10, 99, 100, 1000, 34989412, 999999999, 1000000000, 9999999999]) {
    assert.equal(quicknetRound(suggestedSource(round)), round, `round ${round}`);
  }
  // The round just before the suggestion has already come at the closing time.
  for (const s of SUGGESTIONS) if (s.round > 1) assert.ok(roundTime(s.round - 1) <= s.closing);
  assert.equal(firstRoundAfter(1692803367.5), 2);
  assert.equal(roundTime(1), QUICKNET.genesis);
  assert.deepEqual(timesText(roundTime(34988213)).beijing, '2026-12-20 20:00:03');
});

test("times in Beijing and in the viewer's zone", () => {
  const saved = process.env.TZ;
  try {
    const cases: [string, number, string, string][] = [
      ['Europe/Berlin', 1797768003, '2026-12-20 20:00:03', '2026-12-20 13:00:03（UTC+1）'],
      ['Europe/Berlin', 1783166400, '2026-07-04 20:00:00', '2026-07-04 14:00:00（UTC+2）'],
      ['Asia/Kolkata', 1797768003, '2026-12-20 20:00:03', '2026-12-20 17:30:03（UTC+5:30）'],
      ['America/St_Johns', 1797768003, '2026-12-20 20:00:03', '2026-12-20 08:30:03（UTC-3:30）'],
      ['UTC', 1692803367, '2023-08-23 23:09:27', '2023-08-23 15:09:27（UTC）'],
      ['Asia/Shanghai', 1797768003, '2026-12-20 20:00:03', '2026-12-20 20:00:03（UTC+8）'],
      ['America/New_York', 1797767999.9, '2026-12-20 19:59:59', '2026-12-20 06:59:59（UTC-5）'],
    ];
    for (const [zone, t, beijing, local] of cases) {
      process.env.TZ = zone;
      assert.deepEqual(timesText(t), { beijing, local }, `${zone} ${t}`);
    }
    // A round too far away for a date says so instead of throwing.
    assert.deepEqual(timesText(roundTime(9007199254740991)), { beijing: '—', local: '—' });
  } finally {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  }
});

test('each outcome says plainly what it means', () => {
  const r = byRound(1000);
  const texts = [
    beaconText({ kind: 'matches', round: 1000, randomness: r.randomness }),
    beaconText({ kind: 'holds', round: 1000, randomness: r.randomness }),
    beaconText({ kind: 'differs', round: 1000, randomness: r.randomness }),
    beaconText({ kind: 'bad-signature', round: 1000 }),
    beaconText({ kind: 'wrong-round', round: 1000, answered: 999 }),
    beaconText({ kind: 'malformed', reason: '不是 JSON' }),
  ];
  assert.equal(new Set(texts).size, texts.length);
  for (const text of texts.slice(0, 5)) assert.match(text, /第 1000 轮/);
  assert.match(texts[0], /^值是 drand quicknet 第 1000 轮的 randomness/);
  // Only part of the value is vouched for: the rest is the reader's to check.
  assert.equal(texts[1], '值里含有第 1000 轮的 randomness，其余各段请对照来源自己核对。');
  assert.match(texts[2], /签名有效，但记录里的值不是这一轮的 randomness/);
  assert.match(texts[2], new RegExp(r.randomness));
  assert.match(texts[3], /签名无效/);
  assert.match(texts[4], /第 999 轮/);
  assert.match(texts[5], /不是 JSON/);
});

// An injected fetch: each relay behaves as the table says, and every request
// is recorded.
function relays(behaviour: Record<string, (signal: AbortSignal) => Promise<Response>>) {
  const asked: string[] = [];
  const fake = (input: string | URL | Request, init?: RequestInit) => {
    const url = String(input);
    asked.push(url);
    const host = new URL(url).origin;
    return behaviour[host](init!.signal!);
  };
  return { asked, fetch: fake as typeof fetch };
}

const hang = (signal: AbortSignal) =>
  new Promise<Response>((_, reject) =>
    signal.addEventListener('abort', () => reject(new Error('aborted'))),
  );
// A relay that never answers and ignores being told to stop.
const deaf = () => new Promise<Response>(() => {});

test('fetching a round tries the relays in order until one answers JSON', async () => {
  const r = byRound(1000);
  const good = answer(1000, r.signature);
  const { asked, fetch } = relays({
    'https://down.example': () => Promise.reject(new TypeError('fetch failed')),
    'https://slow.example': hang,
    'https://deaf.example': deaf,
    'https://garbage.example': async () => new Response('<html>oops</html>', { status: 200 }),
    'https://missing.example': async () => new Response('{"error":"not found"}', { status: 404 }),
    'https://huge.example': async () => new Response(`{"pad":"${'x'.repeat(100 * 1024)}"}`),
    'https://latin1.example': async () => new Response(new Uint8Array([0x22, 0xff, 0x22])),
    'https://good.example': async () => new Response(good, { status: 200 }),
    'https://never.example': async () => assert.fail('asked after a good answer'),
  });
  const order = ['down', 'slow', 'deaf', 'garbage', 'missing', 'huge', 'latin1', 'good', 'never'];
  // The good relay written with a trailing slash, which the address does not double.
  const urls = order.map((n) => `https://${n}.example${n === 'good' ? '/' : ''}`);
  const got = await fetchRound(1000, urls, { fetch, timeoutMs: 50 });
  assert.ok('json' in got);
  assert.deepEqual([got.json, got.relay], [good, 'https://good.example/']);
  // Those asked before it, each with why it was passed over.
  assert.deepEqual(got.failures.map((f) => f.relay), urls.slice(0, 7));
  assert.deepEqual(
    asked,
    order.slice(0, 8).map((n) => `https://${n}.example/${QUICKNET.chainHash}/public/1000`),
  );
  assert.equal(checkBeacon(1000, 'json' in got ? got.json : '', r.randomness).kind, 'matches');
});

test('when every relay fails, each is listed with why', async () => {
  const { fetch } = relays({
    'https://a.example': () => Promise.reject(new TypeError('fetch failed')),
    'https://b.example': hang,
    'https://c.example': async () => new Response('not json'),
    'https://d.example': async () => new Response('', { status: 425 }),
  });
  const urls = ['https://a.example', 'https://b.example', 'https://c.example', 'https://d.example'];
  const got = await fetchRound(7, urls, { fetch, timeoutMs: 30 });
  assert.ok('failures' in got);
  assert.deepEqual(got.failures.map((f) => f.relay), urls);
  const [down, slow, garbage, early] = got.failures.map((f) => f.reason);
  assert.match(down, /连接失败.*fetch failed/);
  assert.match(slow, /0\.03 秒内没有回答/);
  assert.match(garbage, /不是 JSON/);
  assert.equal(early, 'HTTP 425');
  const text = fetchFailureText(7, got.failures, roundTime(8));
  for (const f of got.failures) assert.ok(text.includes(`${f.relay}：${f.reason}`));
  assert.doesNotMatch(text, /还没有产生/);
  // A round still to come says when it comes.
  const coming = fetchFailureText(34988213, got.failures, 1797768000);
  assert.match(coming, /北京时间 2026-12-20 20:00:03 产生/);
  assert.deepEqual(await fetchRound(7, [], { fetch }), { failures: [] });
});

test('cancelling stops the fetch at once', async () => {
  const { asked, fetch } = relays({ 'https://a.example': deaf, 'https://b.example': deaf });
  const controller = new AbortController();
  const pending = fetchRound(7, ['https://a.example', 'https://b.example'], {
    fetch,
    timeoutMs: 60_000,
    signal: controller.signal,
  });
  setTimeout(() => controller.abort(), 10);
  await assert.rejects(pending, { name: 'AbortError' });
  assert.equal(asked.length, 1);
  await assert.rejects(fetchRound(7, ['https://a.example'], { fetch, signal: controller.signal }), {
    name: 'AbortError',
  });
});
