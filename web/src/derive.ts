// The v1 derivation of docs/public-draw.md: the announcement's text, its
// fingerprint, the seed, the random words and the floors they choose.
import { SHA256, sha256 } from '@noble/hashes/sha2';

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

// The blocks of the random words: SHA-256(seed ‖ i as 8 bytes big-endian),
// a 40-byte message, one padded block of the compression. noble's own
// compression, run on one block kept padded: a draw of a million floors
// would otherwise make a hasher for each of its quarter million blocks.
class Blocks extends SHA256 {
  // The block's eight words, big-endian: four 64-bit words as hi, lo pairs.
  readonly words = new Uint32Array(8);
  private readonly iv: number[];
  private readonly padded = new Uint8Array(64);
  private readonly message = new DataView(this.padded.buffer);
  private readonly direct: boolean;

  constructor(seed: Uint8Array) {
    super();
    this.iv = [this.A, this.B, this.C, this.D, this.E, this.F, this.G, this.H];
    this.padded.set(seed);
    this.padded[40] = 0x80;
    this.message.setUint16(62, 40 * 8);
    // Should noble's insides ever change, the plain call still gives the words.
    this.direct = true;
    this.block(0);
    const again = sha256(this.padded.subarray(0, 40));
    const view = new DataView(again.buffer, again.byteOffset, 32);
    this.direct = this.words.every((w, i) => w === view.getUint32(4 * i));
  }

  block(i: number): void {
    const words = this.words;
    this.message.setUint32(32, Math.floor(i / TWO_32));
    this.message.setUint32(36, i >>> 0);
    if (!this.direct) {
      const d = sha256(this.padded.subarray(0, 40));
      const view = new DataView(d.buffer, d.byteOffset, 32);
      for (let j = 0; j < 8; j++) words[j] = view.getUint32(4 * j);
      return;
    }
    const iv = this.iv;
    this.set(iv[0], iv[1], iv[2], iv[3], iv[4], iv[5], iv[6], iv[7]);
    this.process(this.message, 0);
    words[0] = this.A;
    words[1] = this.B;
    words[2] = this.C;
    words[3] = this.D;
    words[4] = this.E;
    words[5] = this.F;
    words[6] = this.G;
    words[7] = this.H;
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
  const blocks = new Blocks(seed);
  const words = blocks.words;
  let got = 0;
  for (let block = 0; got < wanted; block++) {
    blocks.block(block);
    for (let j = 0; j < 8 && got < wanted; j += 2) {
      const index = bounded.rank(words[j], words[j + 1]);
      if (index >= 0 && drawn.add(index)) out[got++] = eligible.floor(index);
    }
    if (step && block % STEP_BLOCKS === STEP_BLOCKS - 1) step(got);
  }
  return out;
}
