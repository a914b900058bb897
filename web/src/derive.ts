// The v1 derivation of docs/public-draw.md: the announcement's text, its
// fingerprint, the seed, the random words and the floors they choose.
import { sha256 } from '@noble/hashes/sha2';

export const HEADER = 'floordraw-draw-v1';

// Excluded floors as maximal ascending runs; `length` of the arrays in use.
export interface Runs {
  lows: Int32Array;
  highs: Int32Array;
  length: number;
}

export function runText(low: number, high: number): string {
  return low === high ? String(low) : `${low}..${high}`;
}

export function exclusionText(runs: Runs): string {
  const parts: string[] = new Array(runs.length);
  for (let i = 0; i < runs.length; i++) parts[i] = runText(runs.lows[i], runs.highs[i]);
  return parts.join(', ');
}

function line(key: string, value: string): string {
  return value === '' ? `${key}:\n` : `${key}: ${value}\n`;
}

export function announcementText(
  first: number,
  last: number,
  count: number,
  runs: Runs,
  source: string,
): string {
  return (
    `${HEADER}\n` +
    line('first', String(first)) +
    line('last', String(last)) +
    line('count', String(count)) +
    line('exclude', exclusionText(runs)) +
    line('source', source)
  );
}

const encoder = new TextEncoder();

export function hex(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i++) out += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
  return out;
}

export function fingerprint(announcement: string): string {
  return hex(sha256(encoder.encode(announcement)));
}

export function seedOf(announcement: string, value: string): Uint8Array {
  return sha256(encoder.encode(announcement + line('value', value)));
}

const TWO_32 = 4294967296;

// w mod n for a 64-bit word w = hi·2^32 + lo, and the words w ≥ z skipped,
// in doubles: every product stays below 2^53, so each % is exact.
export class Bounded {
  readonly n: number;
  // Skipped words: hi = 2^32 − 1 and lo ≥ loLimit (none when n divides 2^64).
  private readonly loLimit: number;

  constructor(n: number) {
    if (!(n >= 1 && n <= TWO_32 && Number.isInteger(n))) throw new RangeError(`n = ${n}`);
    this.n = n;
    // 2^64 mod n < n ≤ 2^32, so z = 2^64 − that keeps its high half all ones.
    const m = Number((1n << 64n) % BigInt(n));
    this.loLimit = m === 0 ? TWO_32 : TWO_32 - m;
  }

  // The index the word chooses, or −1 for a skipped word.
  rank(hi: number, lo: number): number {
    if (hi === 0xffffffff && lo >= this.loLimit) return -1;
    const n = this.n;
    const high = ((hi % n) * 65536) % n; // (hi mod n)·2^16 mod n
    return (high * 65536 + lo) % n;
  }
}

// The index-th eligible floor: past every run with at most `index` eligible
// floors below it.
class Eligible {
  private readonly first: number;
  private readonly below: Float64Array; // eligible floors below each run
  private readonly skipped: Float64Array; // excluded floors below each run, and in all

  constructor(first: number, runs: Runs) {
    this.first = first;
    this.below = new Float64Array(runs.length);
    this.skipped = new Float64Array(runs.length + 1);
    for (let i = 0; i < runs.length; i++) {
      this.below[i] = runs.lows[i] - first - this.skipped[i];
      this.skipped[i + 1] = this.skipped[i] + (runs.highs[i] - runs.lows[i] + 1);
    }
  }

  floor(index: number): number {
    let lo = 0;
    let hi = this.below.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (this.below[mid] <= index) lo = mid + 1;
      else hi = mid;
    }
    return this.first + index + this.skipped[lo];
  }
}

// The indices drawn so far: a bitmap when the eligible floors are few for the
// floors wanted, else an open-addressed table twice as large as needed.
class Drawn {
  private readonly bits: Uint8Array | null = null;
  private readonly keys: Uint32Array | null = null;
  private readonly used: Uint8Array | null = null;
  private readonly shift: number = 0;
  private readonly mask: number = 0;

  constructor(n: number, wanted: number) {
    if (n <= 64 * wanted) {
      this.bits = new Uint8Array(Math.ceil(n / 8));
      return;
    }
    let bits = 4;
    while (1 << bits < 2 * wanted) bits++;
    this.keys = new Uint32Array(1 << bits);
    this.used = new Uint8Array(1 << bits);
    this.shift = 32 - bits;
    this.mask = (1 << bits) - 1;
  }

  // False when the index was drawn before.
  add(index: number): boolean {
    const bits = this.bits;
    if (bits) {
      const byte = Math.floor(index / 8);
      const bit = 1 << index % 8;
      if (bits[byte] & bit) return false;
      bits[byte] |= bit;
      return true;
    }
    const keys = this.keys!;
    const used = this.used!;
    for (let slot = Math.imul(index | 0, 0x9e3779b1) >>> this.shift; ; slot = (slot + 1) & this.mask) {
      if (!used[slot]) {
        used[slot] = 1;
        keys[slot] = index;
        return true;
      }
      if (keys[slot] === index) return false;
    }
  }
}

// Blocks hashed between two calls of a draw's `step`.
const STEP_BLOCKS = 256;

// The first `wanted` distinct eligible floors in draw order; wanted ≤ n, the
// eligible floors of [first, …] less the runs. `step` hears the floors drawn
// now and then.
export function draw(
  first: number,
  runs: Runs,
  n: number,
  seed: Uint8Array,
  wanted: number,
  step?: (drawn: number) => void,
): Int32Array {
  const out = new Int32Array(wanted);
  if (wanted === 0) return out;
  const bounded = new Bounded(n);
  const eligible = new Eligible(first, runs);
  const drawn = new Drawn(n, wanted);
  const message = new Uint8Array(40);
  message.set(seed);
  let got = 0;
  for (let block = 0; got < wanted; block++) {
    message[32] = 0;
    message[33] = 0;
    const high = Math.floor(block / TWO_32);
    message[34] = high >>> 8;
    message[35] = high;
    message[36] = block >>> 24;
    message[37] = block >>> 16;
    message[38] = block >>> 8;
    message[39] = block;
    const d = sha256(message);
    for (let j = 0; j < 32 && got < wanted; j += 8) {
      const hi = ((d[j] << 24) | (d[j + 1] << 16) | (d[j + 2] << 8) | d[j + 3]) >>> 0;
      const lo = ((d[j + 4] << 24) | (d[j + 5] << 16) | (d[j + 6] << 8) | d[j + 7]) >>> 0;
      const index = bounded.rank(hi, lo);
      if (index >= 0 && drawn.add(index)) out[got++] = eligible.floor(index);
    }
    if (step && block % STEP_BLOCKS === STEP_BLOCKS - 1) step(got);
  }
  return out;
}
