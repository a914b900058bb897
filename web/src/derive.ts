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

// The announcement hashed as it is written out, a piece at a time: a record
// may exclude a million runs, and its text need not be held whole. The
// source and the value come normalized, in UTF-8. Gives its fingerprint, and
// the seed for a value.
export function announced(
  first: number,
  last: number,
  count: number,
  runs: Runs,
  source: Uint8Array,
): { fingerprint: string; seed: (value: Uint8Array) => Uint8Array } {
  const hash = sha256.create();
  hash.update(encoder.encode(`${HEADER}\n` + line('first', String(first)) + line('last', String(last)) +
    line('count', String(count)) + (runs.length ? 'exclude: ' : 'exclude:')));
  let part = '';
  for (let i = 0; i < runs.length; i++) {
    part += (i ? ', ' : '') + runText(runs.lows[i], runs.highs[i]);
    if (part.length >= 1 << 16) {
      hash.update(encoder.encode(part));
      part = '';
    }
  }
  hash.update(encoder.encode(part + '\n'));
  keyed(hash, 'source', source);
  return {
    fingerprint: hex(hash.clone().digest()),
    seed: (value) => keyed(hash, 'value', value).digest(),
  };
}

// A line of the announcement as line() writes it, its value in bytes.
function keyed<H extends { update(data: Uint8Array): H }>(hash: H, key: string, value: Uint8Array): H {
  return hash
    .update(encoder.encode(value.length ? `${key}: ` : `${key}:`))
    .update(value)
    .update(encoder.encode('\n'));
}

const TWO_32 = 4294967296;

// w mod n for a 64-bit word w = hi·2^32 + lo, and the words w ≥ z skipped,
// in doubles: every value stays below 2^53, so each step is exact. A
// remainder is taken by a multiplication with 1/n, its quotient off by one
// at most and then set right: % on numbers past 32 bits costs a library call.
export class Bounded {
  readonly n: number;
  private readonly inverse: number;
  // Skipped words: hi = 2^32 − 1 and lo ≥ loLimit (none when n divides 2^64).
  private readonly loLimit: number;

  constructor(n: number) {
    if (!(n >= 1 && n <= TWO_32 && Number.isInteger(n))) throw new RangeError(`n = ${n}`);
    this.n = n;
    this.inverse = 1 / n;
    // 2^64 mod n < n ≤ 2^32, so z = 2^64 − that keeps its high half all ones.
    const m = Number((1n << 64n) % BigInt(n));
    this.loLimit = m === 0 ? TWO_32 : TWO_32 - m;
  }

  // x mod n for an integer 0 ≤ x < 2^49: x/n is then within 2^49 of zero,
  // and its product with 1/n errs by less than one.
  private mod(x: number): number {
    const n = this.n;
    const r = x - Math.floor(x * this.inverse) * n;
    return r < 0 ? r + n : r >= n ? r - n : r;
  }

  // The index the word chooses, or −1 for a skipped word.
  rank(hi: number, lo: number): number {
    if (hi === 0xffffffff && lo >= this.loLimit) return -1;
    const high = this.mod((hi < this.n ? hi : this.mod(hi)) * 65536); // (hi mod n)·2^16 mod n
    return this.mod(high * 65536 + lo);
  }
}

// The index-th eligible floor: past every run with at most `index` eligible
// floors below it.
class Eligible {
  private readonly first: number;
  private readonly lows: Int32Array;
  private readonly length: number;
  // Excluded floors below each run, and in all: below 2^32, as count ≥ 1.
  private readonly skipped: Uint32Array;

  constructor(first: number, runs: Runs) {
    this.first = first;
    this.lows = runs.lows;
    this.length = runs.length;
    this.skipped = new Uint32Array(runs.length + 1);
    for (let i = 0; i < runs.length; i++) this.skipped[i + 1] = this.skipped[i] + (runs.highs[i] - runs.lows[i] + 1);
  }

  floor(index: number): number {
    const { first, lows, skipped } = this;
    let lo = 0;
    let hi = this.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      // The eligible floors below run mid.
      if (lows[mid] - first - skipped[mid] <= index) lo = mid + 1;
      else hi = mid;
    }
    return first + index + skipped[lo];
  }
}

// The indices drawn so far: a bitmap of the eligible floors when it is the
// smaller, else an open-addressed table of index + 1 (0 free) for all the
// floors wanted, at most seven eighths full. Either is allocated whole but
// written at random places: the system gives a page only when it is first
// written, so a draw that stops early holds little.
class Drawn {
  private readonly bits: Uint8Array | null = null;
  private readonly keys: Uint32Array | null = null;
  private readonly size: number = 0;
  // The index 2^32 − 1, whose index + 1 the table cannot hold.
  private top = false;

  constructor(n: number, wanted: number) {
    const size = Math.ceil((wanted * 8) / 7) + 1;
    if (n / 8 <= 4 * size) {
      this.bits = new Uint8Array(Math.ceil(n / 8));
      return;
    }
    this.keys = new Uint32Array(size);
    this.size = size;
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
    const key = (index + 1) >>> 0;
    if (key === 0) {
      if (this.top) return false;
      return (this.top = true);
    }
    const keys = this.keys!;
    const size = this.size;
    for (let slot = (Math.imul(key, 0x9e3779b1) >>> 0) % size; ; ) {
      const held = keys[slot];
      if (held === 0) {
        keys[slot] = key;
        return true;
      }
      if (held === key) return false;
      if (++slot === size) slot = 0;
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

// The distinct eligible floors in draw order, one at a time: a verification
// compares each with the record's as it comes and stops where it has seen
// enough. At most `wanted` ≤ n floors are drawn, n the eligible floors of
// [first, …] less the runs. `step` hears the floors drawn now and then.
export class Drawing {
  private readonly bounded: Bounded;
  private readonly eligible: Eligible;
  private readonly drawn: Drawn;
  private readonly blocks: Blocks;
  private block = 0;
  private word = 8; // the next word's hi half in blocks.words; 8: none left
  got = 0;

  constructor(
    first: number,
    runs: Runs,
    n: number,
    seed: Uint8Array,
    readonly wanted: number,
    private readonly step?: (drawn: number) => void,
  ) {
    this.bounded = new Bounded(n);
    this.eligible = new Eligible(first, runs);
    this.drawn = new Drawn(n, wanted);
    this.blocks = new Blocks(seed);
  }

  next(): number {
    if (this.got >= this.wanted) throw new RangeError('more floors than wanted');
    const words = this.blocks.words;
    for (;;) {
      if (this.word === 8) {
        if (this.step && this.block % STEP_BLOCKS === 0 && this.block > 0) this.step(this.got);
        this.blocks.block(this.block++);
        this.word = 0;
      }
      const index = this.bounded.rank(words[this.word], words[this.word + 1]);
      this.word += 2;
      if (index >= 0 && this.drawn.add(index)) {
        this.got++;
        return this.eligible.floor(index);
      }
    }
  }

  // Draws `count` floors unseen: the floors after them depend on them.
  skip(count: number): void {
    for (let i = 0; i < count; i++) this.next();
  }
}

// The first `wanted` distinct eligible floors in draw order.
export function draw(
  first: number,
  runs: Runs,
  n: number,
  seed: Uint8Array,
  wanted: number,
  step?: (drawn: number) => void,
): Int32Array {
  const out = new Int32Array(wanted);
  const drawing = new Drawing(first, runs, n, seed, wanted, step);
  for (let i = 0; i < wanted; i++) out[i] = drawing.next();
  return out;
}
