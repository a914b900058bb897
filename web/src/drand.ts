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

const ROUND_MENTION = /第 ?([0-9]+) ?轮|(?<![a-z])round ?([0-9]+)/g;

export function quicknetRound(source: string): number | null {
  const text = asciiLower(words(source).join(' '));
  if (!text.includes('drand quicknet')) return null;
  const mentions = [...text.matchAll(ROUND_MENTION)];
  if (mentions.length !== 1) return null;
  const digits = mentions[0][1] ?? mentions[0][2];
  if (!/^[1-9][0-9]{0,15}$/.test(digits)) return null;
  const round = Number(digits);
  return Number.isSafeInteger(round) ? round : null;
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

function valueHolds(value: string, randomness: string): boolean {
  return words(value).some((w) => asciiLower(w) === randomness);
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
  return { kind: valueHolds(value, randomness) ? 'matches' : 'differs', round, randomness };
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
  options: { fetch?: typeof fetch; timeoutMs?: number; signal?: AbortSignal } = {},
): Promise<{ json: string; relay: string } | { failures: FetchFailure[] }> {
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
      return { json: answer.text, relay };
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

// What to say when fetchRound found no relay that answered.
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
    beijing: stamp(
      beijing.getUTCFullYear(),
      beijing.getUTCMonth() + 1,
      beijing.getUTCDate(),
      beijing.getUTCHours(),
      beijing.getUTCMinutes(),
      beijing.getUTCSeconds(),
    ),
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
