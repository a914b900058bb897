// drand quicknet: which round a record's source names, and whether a relay's
// answer is that round, signed by the network's key. Relays are untrusted:
// only the BLS signature counts, and the randomness is recomputed from it.
import { bls12_381 } from '@noble/curves/bls12-381';
import { sha256 } from '@noble/hashes/sha2';
import { bytesToHex, hexToBytes } from '@noble/hashes/utils';

export const QUICKNET: { chainHash: string; publicKey: string; genesis: number; period: number } =
  Object.freeze({
    chainHash: '52db9ba70e0cc0f6eaf7803dd07447a1f5477735fd3f661792ba94600c84e971',
    publicKey:
      '83cf0f2896adee7eb8b5f01fcad3912212c437e0073e911fb90022d3e760183c' +
      '8c4b450b6a0a6c3ac6a5776a2d1064510d1fec758c921cc22b0e17e63aaf4bcb' +
      '5ed66304de9cf809bd274ca73bab4af5a6e9c76a4bc09e76eae8991ef5ece45a',
    genesis: 1692803367,
    period: 3,
  });

export const DEFAULT_RELAYS: string[] = [
  'https://api.drand.sh',
  'https://api2.drand.sh',
  'https://api3.drand.sh',
  'https://drand.cloudflare.com',
];

const DST = 'BLS_SIG_BLS12381G1_XMD:SHA-256_SSWU_RO_NUL_';
// A round's JSON is about 250 bytes; anything near this is not one.
const MAX_JSON = 64 * 1024;

// The record grammar's blanks (White_Space without the line ends).
const BLANK_RUN = /[\t\v\f \u00a0\u1680\u2000-\u200a\u202f\u205f\u3000]+/g;

function words(text: string): string[] {
  return text.split(BLANK_RUN).filter((w) => w !== '');
}

// Only ASCII letters fold: toLowerCase would also fold signs like the
// Kelvin sign into ASCII letters.
function asciiLower(text: string): string {
  return text.replace(/[A-Z]/g, (c) => String.fromCharCode(c.charCodeAt(0) + 32));
}

// Where each run of ten decimal digits (Unicode's Nd, 17.0) starts; two runs
// are longer. The guide's table, not the runtime's: every verifier must read
// a source alike, whatever Unicode version it knows.
const DIGIT_RUNS: readonly number[] = [
  0x0030, 0x0660, 0x06f0, 0x07c0, 0x0966, 0x09e6, 0x0a66, 0x0ae6, 0x0b66, 0x0be6, 0x0c66, 0x0ce6,
  0x0d66, 0x0de6, 0x0e50, 0x0ed0, 0x0f20, 0x1040, 0x1090, 0x17e0, 0x1810, 0x1946, 0x19d0, 0x1a80,
  0x1a90, 0x1b50, 0x1bb0, 0x1c40, 0x1c50, 0xa620, 0xa8d0, 0xa900, 0xa9d0, 0xa9f0, 0xaa50, 0xabf0,
  0xff10, 0x104a0, 0x10d30, 0x10d40, 0x11066, 0x110f0, 0x11136, 0x111d0, 0x112f0, 0x11450, 0x114d0,
  0x11650, 0x116c0, 0x116d0, 0x11730, 0x118e0, 0x11950, 0x11bf0, 0x11c50, 0x11d50, 0x11da0, 0x11de0,
  0x11f50, 0x16130, 0x16a60, 0x16ac0, 0x16b50, 0x16d70, 0x1ccf0, 0x1d7ce, 0x1e140, 0x1e2f0, 0x1e4f0,
  0x1e5f1, 0x1e950, 0x1fbf0,
];
const LONG_RUNS: Readonly<Record<number, number>> = { 0x116d0: 20, 0x1d7ce: 50 };

// A decimal digit of any script.
function isAnyDigit(c: number): boolean {
  if (c < 0x30) return false;
  if (c <= 0x39) return true;
  let low = 0;
  let high = DIGIT_RUNS.length;
  while (high - low > 1) {
    const middle = (low + high) >> 1;
    if (DIGIT_RUNS[middle] <= c) low = middle;
    else high = middle;
  }
  const start = DIGIT_RUNS[low];
  return c - start < (LONG_RUNS[start] ?? 10);
}

function isGroupSeparator(c: number): boolean {
  // , . ' _ ， and the space
  return c === 0x2c || c === 0x2e || c === 0x27 || c === 0x5f || c === 0xff0c || c === 0x20;
}

function isAsciiLetterOrDigit(c: number): boolean {
  return (c >= 0x30 && c <= 0x39) || (c >= 0x61 && c <= 0x7a) || (c >= 0x41 && c <= 0x5a);
}

function digitAt(text: string, at: number): boolean {
  return at < text.length && isAnyDigit(text.codePointAt(at)!);
}

function codeUnits(c: number): number {
  return c > 0xffff ? 2 : 1;
}

// The digits of any script from `at` on, with each group separator that a
// digit follows: where the run ends, and whether it is ASCII digits alone.
function digitRun(text: string, at: number): { end: number; plain: boolean } {
  let end = at;
  let plain = true;
  while (end < text.length) {
    const c = text.codePointAt(end)!;
    if (isAnyDigit(c)) {
      plain &&= c <= 0x39;
      end += codeUnits(c);
      continue;
    }
    if (!isGroupSeparator(c) || !digitAt(text, end + 1)) break;
    plain = false;
    end += 1;
  }
  return { end, plain };
}

function skipSpace(text: string, at: number): number {
  return text.charCodeAt(at) === 0x20 ? at + 1 : at;
}

// N when a mention's digits name round N: 1 to 10 ASCII digits, no leading
// zero, no separator.
function roundNumber(text: string, from: number, run: { end: number; plain: boolean }): number | null {
  const digits = run.end - from;
  if (!run.plain || digits === 0 || digits > 10 || text.charCodeAt(from) === 0x30) return null;
  return Number(text.slice(from, run.end));
}

// The round a normalized source names by the guide's one strict rule:
// "drand quicknet" and exactly one mention, "第 N 轮" or "round N". Whatever
// could be read two ways names none, so that a host cannot write a round the
// audience reads one way and a verifier another.
export function quicknetRound(source: string): number | null {
  const text = asciiLower(source);
  if (!text.includes('drand quicknet')) return null;
  let mentions = 0;
  let named: number | null = null;
  for (let at = 0; at < text.length; ) {
    if (text.startsWith('round', at) && !(at > 0 && text[at - 1] >= 'a' && text[at - 1] <= 'z')) {
      const from = skipSpace(text, at + 5);
      if (digitAt(text, from)) {
        const run = digitRun(text, from);
        const next = text.charCodeAt(run.end);
        const bounded = run.end === text.length || (next >= 0x20 && next <= 0x7e && !isAsciiLetterOrDigit(next));
        mentions++;
        named = bounded ? roundNumber(text, from, run) : null;
        at = run.end;
        continue;
      }
    }
    if (text.startsWith('第', at)) {
      const from = skipSpace(text, at + 1);
      if (digitAt(text, from)) {
        const run = digitRun(text, from);
        const mark = skipSpace(text, run.end);
        if (text.startsWith('轮', mark)) {
          mentions++;
          named = roundNumber(text, from, run);
          at = mark + 1;
          continue;
        }
      }
    }
    at += codeUnits(text.codePointAt(at)!);
  }
  return mentions === 1 ? named : null;
}

export function roundTime(round: number): number {
  return QUICKNET.genesis + QUICKNET.period * (round - 1);
}

export function firstRoundAfter(unixSeconds: number): number {
  if (unixSeconds < QUICKNET.genesis) return 1;
  return Math.floor((unixSeconds - QUICKNET.genesis) / QUICKNET.period) + 2;
}

export function suggestedSource(round: number): string {
  return `drand quicknet 第 ${round} 轮的 randomness`;
}

export type BeaconResult =
  | { kind: 'matches'; round: number; randomness: string }
  | { kind: 'holds'; round: number; randomness: string }
  | { kind: 'differs'; round: number; randomness: string }
  | { kind: 'bad-signature'; round: number }
  | { kind: 'wrong-round'; round: number; answered: number }
  | { kind: 'malformed'; reason: string };

// Reached inside functions only, so that a bundle not checking signatures
// leaves the curve out.
const bls = () => bls12_381.shortSignatures;
let publicKey: ReturnType<typeof bls12_381.G2.Point.fromHex> | null = null;

function roundMessage(round: number) {
  const bytes = new Uint8Array(8);
  new DataView(bytes.buffer).setBigUint64(0, BigInt(round));
  return bls().hash(sha256(bytes), DST);
}

function signedByQuicknet(round: number, signature: Uint8Array): boolean {
  try {
    publicKey ??= bls12_381.G2.Point.fromHex(QUICKNET.publicKey);
    const point = bls().Signature.fromBytes(signature);
    // One encoding per point: a second spelling of a valid signature would
    // hash to another randomness.
    const canonical = bls().Signature.toBytes(point);
    if (bytesToHex(canonical) !== bytesToHex(signature)) return false;
    return bls().verify(point, roundMessage(round), publicKey);
  } catch {
    return false;
  }
}

// drand writes a randomness one way only, so only that spelling matches: a
// value the randomness alone, or holding it as one of its words, whose other
// words the audience must check against the source themselves.
function valueKind(value: string, randomness: string): 'matches' | 'holds' | 'differs' {
  const parts = words(value);
  if (parts.length === 1 && parts[0] === randomness) return 'matches';
  return parts.length > 1 && parts.includes(randomness) ? 'holds' : 'differs';
}

function isRound(n: unknown): n is number {
  return typeof n === 'number' && Number.isSafeInteger(n) && n >= 1;
}

export function checkBeacon(round: number, json: string, value: string): BeaconResult {
  if (!isRound(round)) throw new RangeError(`not a round: ${round}`);
  const malformed = (reason: string): BeaconResult => ({ kind: 'malformed', reason });
  if (json.length > MAX_JSON) return malformed('内容超过 64 KiB');
  let data: unknown;
  try {
    data = JSON.parse(json);
  } catch {
    return malformed('不是 JSON');
  }
  if (typeof data !== 'object' || data === null || Array.isArray(data))
    return malformed('不是一个 JSON 对象');
  const fields = data as Record<string, unknown>;
  if (!isRound(fields.round)) return malformed('round 不是正整数');
  const signature = fields.signature;
  if (typeof signature !== 'string' || !/^[0-9a-fA-F]{96}$/.test(signature))
    return malformed('signature 不是 96 位十六进制数字');
  const claimed = fields.randomness;
  const hex64 = typeof claimed === 'string' && /^[0-9a-fA-F]{64}$/.test(claimed);
  if (claimed !== undefined && !hex64) return malformed('randomness 不是 64 位十六进制数字');
  if (fields.round !== round) return { kind: 'wrong-round', round, answered: fields.round };
  const bytes = hexToBytes(asciiLower(signature));
  const randomness = bytesToHex(sha256(bytes));
  if (claimed !== undefined && asciiLower(claimed) !== randomness)
    return malformed('randomness 不是 signature 的 SHA-256');
  if (!signedByQuicknet(round, bytes)) return { kind: 'bad-signature', round };
  return { kind: valueKind(value, randomness), round, randomness };
}

export interface FetchFailure {
  relay: string;
  reason: string;
}

// The body as text, or why it is not a round's answer; stops reading at the
// limit, so a relay cannot make the page hold a huge answer.
async function readAnswer(response: Response): Promise<{ text: string } | { reason: string }> {
  const chunks: Uint8Array[] = [];
  let total = 0;
  if (response.body) {
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.byteLength;
      if (total > MAX_JSON) {
        await reader.cancel().catch(() => undefined);
        return { reason: '回答超过 64 KiB' };
      }
      chunks.push(value);
    }
  }
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    JSON.parse(text);
  } catch {
    return { reason: '回答不是 JSON' };
  }
  return { text };
}

async function ask(get: typeof fetch, url: string, signal: AbortSignal) {
  const response = await get(url, { signal });
  if (response.status !== 200) {
    response.body?.cancel().catch(() => undefined);
    return { reason: `HTTP ${response.status}` };
  }
  return readAnswer(response);
}

export async function fetchRound(
  round: number,
  relays: string[],
  options: {
    fetch?: typeof fetch;
    timeoutMs?: number;
    signal?: AbortSignal;
    // Resolves to null when the answer is the round, else to why it is not;
    // without it, any JSON is taken.
    check?: (json: string) => Promise<string | null>;
  } = {},
): Promise<{ json: string; relay: string; failures: FetchFailure[] } | { failures: FetchFailure[] }> {
  if (!isRound(round)) throw new RangeError(`not a round: ${round}`);
  const get = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
  const timeoutMs = options.timeoutMs ?? 5000;
  const outer = options.signal;
  const aborted = () =>
    outer?.reason ?? new DOMException('The fetch was aborted', 'AbortError');
  const failures: FetchFailure[] = [];
  for (const relay of relays) {
    if (outer?.aborted) throw aborted();
    const controller = new AbortController();
    let stop = () => {};
    // Raced rather than trusted to the signal: a fetch that ignores its
    // signal still moves on to the next relay in time.
    const stopped = new Promise<'timeout' | 'aborted'>((resolve) => {
      const timer = setTimeout(() => resolve('timeout'), timeoutMs);
      const cancel = () => resolve('aborted');
      outer?.addEventListener('abort', cancel);
      stop = () => {
        clearTimeout(timer);
        outer?.removeEventListener('abort', cancel);
      };
    });
    const url = `${relay.replace(/\/+$/, '')}/${QUICKNET.chainHash}/public/${round}`;
    const attempt = ask(get, url, controller.signal).catch((error: unknown) => ({
      reason: `连接失败（${error instanceof Error ? error.message : String(error)}）`,
    }));
    const answer = await Promise.race([attempt, stopped]);
    stop();
    if (typeof answer === 'string') {
      controller.abort();
      if (answer === 'aborted') throw aborted();
      failures.push({ relay, reason: `${timeoutMs / 1000} 秒内没有回答` });
    } else if ('text' in answer) {
      // Untimed: a relay's answer is checked here, not awaited.
      const why = options.check ? await options.check(answer.text) : null;
      if (outer?.aborted) throw aborted();
      if (why === null) return { json: answer.text, relay, failures };
      failures.push({ relay, reason: why });
    } else {
      failures.push({ relay, reason: answer.reason });
    }
  }
  return { failures };
}

export function beaconText(result: BeaconResult): string {
  switch (result.kind) {
    case 'matches':
      return (
        `值是 drand quicknet 第 ${result.round} 轮的 randomness：这一轮的签名有效，` +
        `由 drand quicknet 的密钥为第 ${result.round} 轮签出，randomness 是 ${result.randomness}。`
      );
    case 'holds':
      return `值里含有第 ${result.round} 轮的 randomness，其余各段请对照来源自己核对。`;
    case 'differs':
      return (
        `drand quicknet 第 ${result.round} 轮的签名有效，但记录里的值不是这一轮的 randomness。` +
        `这一轮的 randomness 是 ${result.randomness}。`
      );
    case 'bad-signature':
      return (
        `签名无效：这不是 drand quicknet 的密钥为第 ${result.round} 轮签出的签名。` +
        '中继给出的内容不可信，请换一个中继再查。'
      );
    case 'wrong-round':
      return `中继给出的是第 ${result.answered} 轮，不是第 ${result.round} 轮。`;
    case 'malformed':
      return `收到的不是 drand 一轮的 JSON：${result.reason}。`;
  }
}

// Why a relay's answer is not the round, or null when it is: an answer
// signed for the round decides, whatever the value.
export function relayRejection(result: BeaconResult): string | null {
  switch (result.kind) {
    case 'bad-signature':
      return '签名无效，不是 drand quicknet 的密钥为这一轮签出的';
    case 'wrong-round':
      return `给出的是第 ${result.answered} 轮`;
    case 'malformed':
      return `不是 drand 一轮的 JSON：${result.reason}`;
    default:
      return null;
  }
}

// What to say when fetchRound found no relay that gave the round.
export function fetchFailureText(
  round: number,
  failures: FetchFailure[],
  nowSeconds: number = Date.now() / 1000,
): string {
  const lines = [`没有一个中继给出第 ${round} 轮：`];
  for (const { relay, reason } of failures) lines.push(`  ${relay}：${reason}`);
  if (roundTime(round) > nowSeconds)
    lines.push(`这一轮还没有产生：它在北京时间 ${timesText(roundTime(round)).beijing} 产生。`);
  return lines.join('\n');
}

function two(n: number): string {
  return String(n).padStart(2, '0');
}

function stamp(year: number, month: number, day: number, h: number, m: number, s: number) {
  return `${year}-${two(month)}-${two(day)} ${two(h)}:${two(m)}:${two(s)}`;
}

// "2026-12-20 13:00:00" in UTC; Beijing's is that of eight hours later.
export function utcText(unixSeconds: number): string {
  const t = new Date(Math.floor(unixSeconds) * 1000);
  const [h, m, s] = [t.getUTCHours(), t.getUTCMinutes(), t.getUTCSeconds()];
  return stamp(t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDate(), h, m, s);
}

function offsetName(minutesEast: number): string {
  if (minutesEast === 0) return 'UTC';
  const sign = minutesEast > 0 ? '+' : '-';
  const size = Math.abs(minutesEast);
  const minutes = size % 60;
  return `UTC${sign}${Math.floor(size / 60)}${minutes ? `:${two(minutes)}` : ''}`;
}

export function timesText(unixSeconds: number): { beijing: string; local: string } {
  const seconds = Math.floor(unixSeconds);
  const local = new Date(seconds * 1000);
  const beijing = new Date((seconds + 8 * 3600) * 1000);
  if (Number.isNaN(local.getTime()) || Number.isNaN(beijing.getTime()))
    return { beijing: '—', local: '—' };
  return {
    beijing: utcText(seconds + 8 * 3600),
    local:
      stamp(
        local.getFullYear(),
        local.getMonth() + 1,
        local.getDate(),
        local.getHours(),
        local.getMinutes(),
        local.getSeconds(),
      ) + `（${offsetName(-local.getTimezoneOffset())}）`,
  };
}
