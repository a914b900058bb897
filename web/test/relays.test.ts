// Asking relays for a round with the signature check the page uses: a relay
// is passed over unless it gives round N signed by quicknet's key, and the
// first that does decides, whatever the value turns out to be.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { sha256 } from '@noble/hashes/sha2';
import { bytesToHex, hexToBytes } from '@noble/hashes/utils';
import { checkBeacon, fetchFailureText, fetchRound, relayRejection, type BeaconResult } from '../src/drand';

interface Round {
  round: number;
  signature: string;
  randomness: string;
}

const ROUNDS: Round[] = JSON.parse(
  readFileSync(new URL('../../test/data/quicknet-rounds.json', import.meta.url), 'utf8'),
).rounds;
const genuine = ROUNDS.find((r) => r.round === 1000)!;
const other = ROUNDS.find((r) => r.round !== 1000)!;

// As a forger writes an answer: the randomness agrees with the signature.
function answer(round: number, signature: string): string {
  return JSON.stringify({ round, randomness: bytesToHex(sha256(hexToBytes(signature))), signature });
}

const flipped = genuine.signature.slice(0, 95) + (genuine.signature.endsWith('9') ? '8' : '9');

// Each relay by its host name, answering 200 with the body given.
const BAD: [string, string, RegExp][] = [
  ['not-json', '<html>502 Bad Gateway</html>', /不是 JSON/],
  ['empty-object', '{}', /不是 drand 一轮的 JSON：round 不是正整数/],
  ['another-round', answer(other.round, other.signature), new RegExp(`给出的是第 ${other.round} 轮`)],
  ['borrowed', answer(1000, other.signature), /签名无效/],
  ['forged', answer(1000, flipped), /签名无效/],
  [
    'randomness-not-hash',
    JSON.stringify({ round: 1000, randomness: 'ab'.repeat(32), signature: genuine.signature }),
    /randomness 不是 signature 的 SHA-256/,
  ],
];

function serve(bodies: Record<string, string>) {
  const asked: string[] = [];
  const fake = async (input: string | URL | Request) => {
    const host = new URL(String(input)).hostname.split('.')[0];
    asked.push(host);
    return new Response(bodies[host], { status: 200 });
  };
  return { asked, fetch: fake as typeof fetch };
}

const urls = (names: string[]) => names.map((n) => `https://${n}.example`);

// The page's check: the round's signature decides, the value only classifies.
function checking(value: string) {
  const seen: BeaconResult[] = [];
  const check = async (json: string) => {
    const result = checkBeacon(1000, json, value);
    seen.push(result);
    return relayRejection(result);
  };
  return { seen, check };
}

test('relays whose answers are not the signed round are passed over, and the first that is decides', async () => {
  const bodies = Object.fromEntries([...BAD.map(([name, body]) => [name, body]), ['good', answer(1000, genuine.signature)]]);
  const names = [...BAD.map(([name]) => name), 'good', 'never'];
  for (const [value, kind] of [
    [genuine.randomness, 'matches'],
    [`5 1 8 ${genuine.randomness}`, 'holds'],
    [genuine.randomness.toUpperCase(), 'differs'],
  ] as const) {
    const { asked, fetch } = serve(bodies);
    const { seen, check } = checking(value);
    const got = await fetchRound(1000, urls(names), { fetch, check, timeoutMs: 1000 });
    assert.ok('json' in got, value);
    assert.equal(got.relay, 'https://good.example');
    assert.deepEqual(asked, names.slice(0, -1), 'the relay after the deciding one is never asked');
    assert.equal(seen.at(-1)!.kind, kind, value);
    assert.deepEqual(got.failures.map((f) => f.relay), urls(BAD.map(([name]) => name)));
    BAD.forEach(([name, , reason], i) => assert.match(got.failures[i].reason, reason, name));
  }
});

test('when no relay gives the signed round, each one is listed with what it gave', async () => {
  const { fetch } = serve(Object.fromEntries(BAD.map(([name, body]) => [name, body])));
  const { check } = checking(genuine.randomness);
  const got = await fetchRound(1000, urls(BAD.map(([name]) => name)), { fetch, check, timeoutMs: 1000 });
  assert.ok(!('json' in got));
  const text = fetchFailureText(1000, got.failures);
  for (const [name, , reason] of BAD) {
    const line = text.split('\n').find((l) => l.includes(`https://${name}.example：`));
    assert.ok(line, name);
    assert.match(line, reason, name);
  }
});

test('a check under way is abandoned when the fetch is cancelled', async () => {
  const { asked, fetch } = serve({ a: answer(1000, genuine.signature), b: answer(1000, genuine.signature) });
  const controller = new AbortController();
  const pending = fetchRound(1000, urls(['a', 'b']), {
    fetch,
    signal: controller.signal,
    // Cancelled while the answer was being checked: the answer is not taken.
    check: async () => {
      controller.abort();
      return null;
    },
  });
  await assert.rejects(pending, { name: 'AbortError' });
  assert.deepEqual(asked, ['a']);
});
