// A public draw's record read by the grammar in docs/public-draw.md, step by
// step in its order, and checked by recomputing it. Works on the bytes: a
// record may hold lines of a hundred megabytes, decoded only where a value's
// text is needed.
import { Drawing, HEADER, Runs, announced, runText } from './derive';
import { quicknetRound } from './drand';

export type Key = 'fingerprint' | 'winners' | 'replacements';
export type FieldKey =
  | 'first'
  | 'last'
  | 'count'
  | 'exclude'
  | 'source'
  | 'value'
  | 'winners'
  | 'replacements'
  | 'fingerprint';
export const KEYS: readonly FieldKey[] = [
  'first',
  'last',
  'count',
  'exclude',
  'source',
  'value',
  'winners',
  'replacements',
  'fingerprint',
];
export type Code =
  | 'too-large'
  | 'not-utf8'
  | 'no-header'
  | 'two-headers'
  | 'ends-early'
  | 'expected-key'
  | 'bad-number'
  | 'empty-item'
  | 'count-below-one'
  | 'exclude-not-canonical'
  | 'empty-source'
  | 'source-character'
  | 'empty-value'
  | 'value-character'
  | 'bad-fingerprint'
  | 'first-above-last'
  | 'exclude-outside'
  | 'count-above-eligible'
  | 'replacements-above-eligible';

// Larger records are refused unread: 256 MiB.
export const LIMIT = 268435456;

// Lists longer than this are shown shortened around their first difference.
export const SHOWN_LIST_ITEMS = 20;
export const SHORTENED_ITEMS = 10;

// What a report shows of a list: all of it up to SHOWN_LIST_ITEMS floors (or
// when asked for whole lists), else the SHORTENED_ITEMS floors from item
// max(0, d − 3), d where it first differs, fewer at the list's end.
export interface Floors {
  length: number; // the list's
  from: number; // the index of floors[0]
  floors: number[];
}

export interface Difference {
  key: Key;
  // fingerprint: as written, trimmed; and recomputed, lower case. Lists:
  // the floors shown; recomputed null for winners not drawn.
  claimed: string | Floors;
  recomputed: string | Floors | null;
  // Lists: the first item that differs (the two have the same length); 0
  // for winners not drawn and the fingerprint.
  at: number;
}

export interface Outcome {
  verdict: 0 | 1 | 2; // verified, fields differ, unreadable
  code: Code | null; // verdict 2
  line: number | null; // verdict 2: 1-based, null for codes without one
  differences: Difference[]; // verdict 1: fingerprint, winners, replacements
  source: string | null; // normalized, verdict 0 and 1
  value: string | null;
  // Verdict 2: the key of the line at fault, or the key expected
  // (expected-key, ends-early).
  field: FieldKey | null;
  // bad-number, exclude-outside: the item as written, cut for showing;
  // source- and value-character: the character, "U+200B".
  item: string | null;
  // exclude-not-canonical: the exclusions as the announcement writes them,
  // cut past the characters a message shows.
  canonical: string | null;
  // count- and replacements-above-eligible: the eligible floors.
  eligible: number | null;
  // Verdict 1: the record's count, which winners not drawn are shown with.
  count: number | null;
  // Verdict 0 and 1: the drand quicknet round the source names, if any.
  round: number | null;
}

export type Progress = (done: number, total: number) => void;

export interface Options {
  // Every floor of a list that differs, drawing to the end: the differential
  // oracle prints them all. A report needs only those it shows.
  whole?: boolean;
}

// Characters of a record's text shown in a message.
const SHOWN_CHARS = 40;
// Bytes, lines or items between two looks at the clock.
const BYTES_STEP = 1 << 20;
const ITEMS_STEP = 4096;
// Milliseconds between two reports of progress.
const REPORT_EVERY = 25;

class Stop {
  constructor(
    readonly code: Code,
    readonly line: number | null = null,
    readonly field: FieldKey | null = null,
    readonly more: { item?: string; canonical?: string; eligible?: number } = {},
  ) {}
}

// Reports progress, never going back, at most every REPORT_EVERY ms. The work
// is counted as four passes over the record: UTF-8, the header, the fields
// and the draw.
class Watch {
  private last = Date.now();
  private done = 0;
  constructor(
    private readonly progress: Progress | undefined,
    readonly total: number,
  ) {}

  at(done: number): void {
    if (!this.progress) return;
    const now = Date.now();
    if (now - this.last < REPORT_EVERY) return;
    this.last = now;
    this.report(done);
  }

  report(done: number): void {
    if (!this.progress) return;
    this.done = Math.min(this.total, Math.max(this.done, done));
    this.progress(this.done, this.total);
  }
}

// The index of the first byte that is not well-formed UTF-8, or −1.
function utf8Error(b: Uint8Array, watch: Watch): number {
  const n = b.length;
  let next = BYTES_STEP;
  let i = 0;
  while (i < n) {
    if (i >= next) {
      watch.at(i);
      next = i + BYTES_STEP;
    }
    const c = b[i];
    if (c < 0x80) {
      // A run of ASCII, the most of a record, in a loop of its own.
      const stop = Math.min(n, next);
      while (++i < stop && b[i] < 0x80);
    } else if (c >= 0xc2 && c <= 0xdf) {
      if (i + 1 >= n || (b[i + 1] & 0xc0) !== 0x80) return i;
      i += 2;
    } else if (c >= 0xe0 && c <= 0xef) {
      // No overlong forms (E0 80–9F) and no surrogates (ED A0–BF).
      const c1 = b[i + 1];
      if (i + 2 >= n || c1 < (c === 0xe0 ? 0xa0 : 0x80) || c1 > (c === 0xed ? 0x9f : 0xbf)) return i;
      if ((b[i + 2] & 0xc0) !== 0x80) return i;
      i += 3;
    } else if (c >= 0xf0 && c <= 0xf4) {
      // No overlong forms (F0 80–8F) and nothing past U+10FFFF (F4 90–BF).
      const c1 = b[i + 1];
      if (i + 3 >= n || c1 < (c === 0xf0 ? 0x90 : 0x80) || c1 > (c === 0xf4 ? 0x8f : 0xbf)) return i;
      if ((b[i + 2] & 0xc0) !== 0x80 || (b[i + 3] & 0xc0) !== 0x80) return i;
      i += 4;
    } else {
      return i;
    }
  }
  return -1;
}

// Bytes of the blank that starts at i, or 0: the doc's twenty, in UTF-8.
function blankAt(b: Uint8Array, i: number, end: number): number {
  const c = b[i];
  if (c === 0x20 || c === 0x09 || c === 0x0b || c === 0x0c) return 1;
  if (c === 0xc2) return i + 1 < end && b[i + 1] === 0xa0 ? 2 : 0;
  if (c < 0xe1 || c > 0xe3 || i + 2 >= end) return 0;
  const c1 = b[i + 1];
  const c2 = b[i + 2];
  if (c === 0xe1) return c1 === 0x9a && c2 === 0x80 ? 3 : 0; // U+1680
  if (c === 0xe3) return c1 === 0x80 && c2 === 0x80 ? 3 : 0; // U+3000
  if (c1 === 0x80) return c2 <= 0x8a || c2 === 0xaf ? 3 : 0; // U+2000–200A, U+202F
  return c1 === 0x81 && c2 === 0x9f ? 3 : 0; // U+205F
}

// Bytes of the blank that ends just before i, or 0. The text is UTF-8, so
// a lead byte three back starts the character that ends here.
function blankBefore(b: Uint8Array, i: number, start: number): number {
  const c = b[i - 1];
  if (c === 0x20 || c === 0x09 || c === 0x0b || c === 0x0c) return 1;
  if (c === 0xa0) return i - 2 >= start && b[i - 2] === 0xc2 ? 2 : 0;
  if (i - 3 < start) return 0;
  return blankAt(b, i - 3, i) === 3 ? 3 : 0;
}

// 规整 of b[s, e), its ends no blanks: each run of blanks inside made one
// ASCII space, in bytes (a source may be a line of a hundred megabytes, and
// its text as a string takes twice that). The bytes given when they are
// already so.
function normalized(b: Uint8Array, s: number, e: number): Uint8Array {
  let out: Uint8Array | null = null;
  let length = 0;
  let copied = s;
  for (let i = s; i < e; ) {
    const k = blankAt(b, i, e);
    if (k === 0) {
      i++;
      continue;
    }
    let j = i + k;
    for (let m: number; j < e && (m = blankAt(b, j, e)) !== 0; ) j += m;
    if (j - i !== 1 || b[i] !== 0x20) {
      out ??= new Uint8Array(e - s);
      out.set(b.subarray(copied, i), length);
      length += i - copied;
      out[length++] = 0x20;
      copied = j;
    }
    i = j;
  }
  if (!out) return b.subarray(s, e);
  out.set(b.subarray(copied, e), length);
  return out.subarray(0, length + e - copied);
}

// Keeps a leading U+FEFF of a value: only the record's own is taken off.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

// At most SHOWN_CHARS characters, "…" where cut.
export function cut(text: string): string {
  // The first SHOWN_CHARS + 1 characters lie within two UTF-16 units each.
  const chars = Array.from(text.slice(0, 2 * (SHOWN_CHARS + 1)));
  return chars.length > SHOWN_CHARS ? chars.slice(0, SHOWN_CHARS).join('') + '…' : text;
}

// b[s, e) cut for showing; the first SHOWN_CHARS + 1 characters lie within
// four bytes each.
function shown(b: Uint8Array, s: number, e: number): string {
  return cut(decoder.decode(b.subarray(s, Math.min(e, s + 4 * (SHOWN_CHARS + 1)))));
}

// Characters of a source the audience cannot see or reads another way: the
// guide's list, written out so that no runtime's Unicode version decides.
const DEFAULT_IGNORABLE: readonly (readonly [number, number])[] = [
  [0x00ad, 0x00ad],
  [0x034f, 0x034f],
  [0x061c, 0x061c],
  [0x115f, 0x1160],
  [0x17b4, 0x17b5],
  [0x180b, 0x180f],
  [0x200b, 0x200f],
  [0x202a, 0x202e],
  [0x2060, 0x206f],
  [0x3164, 0x3164],
  [0xfe00, 0xfe0f],
  [0xfeff, 0xfeff],
  [0xffa0, 0xffa0],
  [0xfff0, 0xfff8],
  [0x1bca0, 0x1bca3],
  [0x1d173, 0x1d17a],
  [0xe0000, 0xe0fff],
];

function hidden(c: number): boolean {
  // Most characters of a long source are ASCII: they are answered first.
  if (c < 0x7f) return c <= 0x1f;
  if (c <= 0x9f) return true;
  if (c < 0xad) return false;
  if (c === 0x2028 || c === 0x2029) return true;
  if ((c >= 0xe000 && c <= 0xf8ff) || (c >= 0xf0000 && c <= 0xffffd) || (c >= 0x100000 && c <= 0x10fffd)) return true;
  if ((c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) === 0xfffe) return true;
  return DEFAULT_IGNORABLE.some(([low, high]) => c >= low && c <= high);
}

// A value is ASCII words apart by single spaces: every source worth using
// publishes its value in ASCII.
function notPrintableAscii(c: number): boolean {
  return c < 0x20 || c > 0x7e;
}

// The first code point of `text` that `refused` says no to, or −1.
function firstRefused(text: string, refused: (c: number) => boolean): number {
  for (let i = 0; i < text.length; ) {
    const c = text.codePointAt(i)!;
    if (refused(c)) return c;
    i += c > 0xffff ? 2 : 1;
  }
  return -1;
}

// "U+200B": at least four upper-case hex digits.
export function codePointName(c: number): string {
  return 'U+' + c.toString(16).toUpperCase().padStart(4, '0');
}

// -?(0|[1-9][0-9]*), not -0, within 32 bits; NaN otherwise.
function numberAt(b: Uint8Array, s: number, e: number): number {
  const negative = s < e && b[s] === 0x2d;
  if (negative) s++;
  const digits = e - s;
  if (digits === 0 || digits > 10 || (b[s] === 0x30 && (digits > 1 || negative))) return NaN;
  let value = 0;
  for (let i = s; i < e; i++) {
    const d = b[i] - 0x30;
    if (d < 0 || d > 9) return NaN;
    value = value * 10 + d;
  }
  if (negative) value = -value;
  return value < -2147483648 || value > 2147483647 ? NaN : value;
}

// The lines from `pos` on, each ended by CR LF, LF or CR, or the text's end.
class Lines {
  number: number;
  start = 0; // the last line's bytes, trimmed
  end = 0;
  private steps = 0;

  constructor(
    private readonly b: Uint8Array,
    public pos: number,
    before: number,
    private readonly watch: Watch,
    private readonly base: number,
  ) {
    this.number = before;
  }

  next(): boolean {
    const b = this.b;
    const size = b.length;
    let i = this.pos;
    if (i >= size) return false;
    const from = i;
    let c = 0;
    for (;;) {
      const stop = Math.min(size, i + BYTES_STEP);
      while (i < stop && (c = b[i]) !== 0x0a && c !== 0x0d) i++;
      if (i < stop || i === size) break;
      this.watch.at(this.base + i);
    }
    this.pos = i < size ? i + (c === 0x0d && i + 1 < size && b[i + 1] === 0x0a ? 2 : 1) : size;
    let s = from;
    let e = i;
    for (let k: number; s < e && (k = blankAt(b, s, e)) !== 0; ) s += k;
    for (let k: number; e > s && (k = blankBefore(b, e, s)) !== 0; ) e -= k;
    this.start = s;
    this.end = e;
    this.number++;
    if (++this.steps === ITEMS_STEP) {
      this.steps = 0;
      this.watch.at(this.base + this.pos);
    }
    return true;
  }
}

const HEADER_BYTES = new TextEncoder().encode(HEADER);

function isHeader(b: Uint8Array, s: number, e: number): boolean {
  if (e - s !== HEADER_BYTES.length) return false;
  for (let i = 0; i < HEADER_BYTES.length; i++) if (b[s + i] !== HEADER_BYTES[i]) return false;
  return true;
}

function isHex(c: number): boolean {
  return (c >= 0x30 && c <= 0x39) || (c >= 0x61 && c <= 0x66) || (c >= 0x41 && c <= 0x46);
}

class Reader {
  private readonly lineOf = new Array<number>(KEYS.length).fill(0);
  private first = 0;
  private last = 0;
  private count = 0;
  private runs: Runs = { lows: new Int32Array(0), highs: new Int32Array(0), length: 0 };
  private source = '';
  private value = '';
  // Normalized as the announcement and the seed hash them.
  private sourceBytes: Uint8Array = new Uint8Array(0);
  private valueBytes: Uint8Array = new Uint8Array(0);
  // The lists' values in the record's bytes, read again when compared.
  private winners: List = { s: 0, e: 0, length: 0 };
  private replacements: List = { s: 0, e: 0, length: 0 };
  private claimedFingerprint = '';
  private headerLine = 0;
  private start = 0; // past a byte order mark

  constructor(
    private readonly b: Uint8Array,
    private readonly watch: Watch,
    private readonly whole: boolean,
  ) {}

  read(): Outcome {
    this.bytes();
    const at = this.header();
    this.fields(at);
    const eligible = this.senseChecks();
    return this.compare(eligible);
  }

  private fail(code: Code, field: FieldKey, more: Stop['more'] = {}): never {
    throw new Stop(code, this.lineOf[KEYS.indexOf(field)], field, more);
  }

  // Step 1: the size, UTF-8, a byte order mark (taken off by starting past it).
  private bytes(): void {
    const b = this.b;
    if (b.length > LIMIT) throw new Stop('too-large');
    if (utf8Error(b, this.watch) >= 0) throw new Stop('not-utf8');
    if (b.length >= 3 && b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf) this.start = 3;
  }

  // Steps 2 and 3: the one header line in the whole text. Returns where the
  // lines after it start.
  private header(): number {
    const lines = new Lines(this.b, this.start, 0, this.watch, this.b.length);
    let after = -1;
    while (lines.next()) {
      if (!isHeader(this.b, lines.start, lines.end)) continue;
      if (after >= 0) throw new Stop('two-headers', lines.number);
      after = lines.pos;
      this.headerLine = lines.number;
    }
    if (after < 0) throw new Stop('no-header');
    return after;
  }

  // Steps 4 and 5: the nine lines in order, each value checked as it is read.
  private fields(at: number): void {
    const b = this.b;
    const lines = new Lines(b, at, this.headerLine, this.watch, 2 * b.length);
    for (let k = 0; k < KEYS.length; k++) {
      const key = KEYS[k];
      do {
        if (!lines.next()) throw new Stop('ends-early', null, key);
      } while (lines.start === lines.end);
      this.lineOf[k] = lines.number;
      let s = lines.start;
      const e = lines.end;
      let named = e - s > key.length && b[s + key.length] === 0x3a;
      for (let i = 0; named && i < key.length; i++) named = b[s + i] === key.charCodeAt(i);
      if (!named) this.fail('expected-key', key);
      s += key.length + 1;
      for (let n: number; s < e && (n = blankAt(b, s, e)) !== 0; ) s += n;
      this.valueOf(key, s, e);
    }
  }

  private valueOf(key: FieldKey, s: number, e: number): void {
    switch (key) {
      case 'first':
        this.first = this.number(key, s, e);
        break;
      case 'last':
        this.last = this.number(key, s, e);
        break;
      case 'count':
        this.count = this.number(key, s, e);
        if (this.count < 1) this.fail('count-below-one', key);
        break;
      case 'exclude':
        this.exclusions(s, e);
        break;
      case 'source':
        this.sourceBytes = normalized(this.b, s, e);
        this.source = decoder.decode(this.sourceBytes);
        if (this.source === '') this.fail('empty-source', key);
        this.characters(key, firstRefused(this.source, hidden), 'source-character');
        break;
      case 'value':
        this.valueBytes = normalized(this.b, s, e);
        this.value = decoder.decode(this.valueBytes);
        if (this.value === '') this.fail('empty-value', key);
        this.characters(key, firstRefused(this.value, notPrintableAscii), 'value-character');
        break;
      case 'winners':
        this.winners = this.list(key, s, e);
        break;
      case 'replacements':
        this.replacements = this.list(key, s, e);
        break;
      case 'fingerprint':
        if (e - s !== 64) this.fail('bad-fingerprint', key);
        for (let i = s; i < e; i++) if (!isHex(this.b[i])) this.fail('bad-fingerprint', key);
        this.claimedFingerprint = decoder.decode(this.b.subarray(s, e));
        break;
    }
  }

  private characters(key: FieldKey, refused: number, code: Code): void {
    if (refused >= 0) this.fail(code, key, { item: codePointName(refused) });
  }

  private number(key: FieldKey, s: number, e: number): number {
    const n = numberAt(this.b, s, e);
    if (Number.isNaN(n)) this.fail('bad-number', key, { item: shown(this.b, s, e) });
    return n;
  }

  // Calls `take` on each item of a list, trimmed, left to right; an empty
  // value is no items.
  private items(key: FieldKey, s: number, e: number, take: (s: number, e: number) => void): void {
    if (s === e) return;
    const b = this.b;
    let steps = 0;
    for (let at = s; ; ) {
      let comma = at;
      for (;;) {
        const stop = Math.min(e, comma + BYTES_STEP);
        while (comma < stop && b[comma] !== 0x2c) comma++;
        if (comma < stop || comma === e) break;
        this.watch.at(2 * b.length + comma);
      }
      let is = at;
      let ie = comma;
      for (let k: number; is < ie && (k = blankAt(b, is, ie)) !== 0; ) is += k;
      for (let k: number; ie > is && (k = blankBefore(b, ie, is)) !== 0; ) ie -= k;
      if (is === ie) this.fail('empty-item', key);
      take(is, ie);
      if (++steps === ITEMS_STEP) {
        steps = 0;
        this.watch.at(2 * b.length + comma);
      }
      if (comma === e) return;
      at = comma + 1;
    }
  }

  // Checks each item; the floors are read again when compared.
  private list(key: FieldKey, s: number, e: number): List {
    let length = 0;
    this.items(key, s, e, (is, ie) => {
      this.number(key, is, ie);
      length++;
    });
    return { s, e, length };
  }

  private exclusions(s: number, e: number): void {
    const b = this.b;
    // A first pass checks the items and their order, a second keeps them:
    // in an array of their own length, and only once it is known.
    let n = 0;
    let canonical = true;
    let end = -Infinity;
    const each = (take: (low: number, high: number, range: boolean) => void) =>
      this.items('exclude', s, e, (is, ie) => {
        let dots = is;
        while (dots + 1 < ie && !(b[dots] === 0x2e && b[dots + 1] === 0x2e)) dots++;
        const range = dots + 1 < ie;
        const low = numberAt(b, is, range ? dots : ie);
        const high = range ? numberAt(b, dots + 2, ie) : low;
        if (Number.isNaN(low) || Number.isNaN(high)) this.fail('bad-number', 'exclude', { item: shown(b, is, ie) });
        take(low, high, range);
      });
    each((low, high, range) => {
      canonical = canonical && (!range || low < high) && low >= end + 2;
      end = Math.max(low, high);
      n++;
    });
    const lows = new Int32Array(n);
    const highs = new Int32Array(n);
    let i = 0;
    each((low, high) => {
      lows[i] = Math.min(low, high);
      highs[i++] = Math.max(low, high);
    });
    this.runs = { lows, highs, length: n };
    if (!canonical) this.fail('exclude-not-canonical', 'exclude', { canonical: mergedText(lows, highs) });
  }

  // Step 6. Returns the eligible floors.
  private senseChecks(): number {
    const { first, last, runs } = this;
    if (first > last) this.fail('first-above-last', 'last');
    let eligible = last - first + 1;
    for (let i = 0; i < runs.length; i++) {
      if (runs.lows[i] < first || runs.highs[i] > last) {
        this.fail('exclude-outside', 'exclude', { item: runText(runs.lows[i], runs.highs[i]) });
      }
      eligible -= runs.highs[i] - runs.lows[i] + 1;
    }
    if (this.count > eligible) this.fail('count-above-eligible', 'count', { eligible });
    if (this.count + this.replacements.length > eligible) {
      this.fail('replacements-above-eligible', 'replacements', { eligible });
    }
    return eligible;
  }

  // Step 7, drawing no more floors than the record lists, each compared as
  // it comes: past a list's first difference only the floors its report
  // shows are kept, and the floors the next list depends on drawn unseen.
  private compare(eligible: number): Outcome {
    const { fingerprint, seed } = announced(this.first, this.last, this.count, this.runs, this.sourceBytes);
    const differences: Difference[] = [];
    if (this.claimedFingerprint.toLowerCase() !== fingerprint) {
      differences.push({ key: 'fingerprint', claimed: this.claimedFingerprint, recomputed: fingerprint, at: 0 });
    }
    const count = this.count;
    const { winners, replacements } = this;
    if (winners.length !== count) {
      const claimed = new Items(this.b, winners);
      const keep = this.whole || winners.length <= SHOWN_LIST_ITEMS ? winners.length : SHORTENED_ITEMS;
      const floors = Array.from({ length: keep }, () => claimed.next());
      differences.push({ key: 'winners', claimed: { length: winners.length, from: 0, floors }, recomputed: null, at: 0 });
    } else {
      const wanted = count + replacements.length;
      const base = 3 * this.b.length;
      const drawing = new Drawing(this.first, this.runs, eligible, seed(this.valueBytes), wanted, (got) =>
        this.watch.at(base + (this.b.length * got) / wanted),
      );
      for (const [key, list, more] of [
        ['winners', winners, replacements.length > 0],
        ['replacements', replacements, false],
      ] as const) {
        const d = this.compareList(key, list, drawing, more);
        if (d) differences.push(d);
      }
    }
    return {
      ...blank(),
      verdict: differences.length ? 1 : 0,
      differences,
      source: this.source,
      value: this.value,
      count,
      round: quicknetRound(this.source),
    };
  }

  // The list against the floors drawn for it, or null where they agree.
  // `more`: a list follows, so every floor of this one is drawn.
  private compareList(key: Key, list: List, drawing: Drawing, more: boolean): Difference | null {
    const claimed = new Items(this.b, list);
    const n = list.length;
    if (this.whole || n <= SHOWN_LIST_ITEMS) {
      const mine: number[] = new Array(n);
      const again: number[] = new Array(n);
      let at = -1;
      for (let i = 0; i < n; i++) {
        mine[i] = claimed.next();
        again[i] = drawing.next();
        if (at < 0 && mine[i] !== again[i]) at = i;
      }
      if (at < 0) return null;
      return { key, claimed: { length: n, from: 0, floors: mine }, recomputed: { length: n, from: 0, floors: again }, at };
    }
    // The last floors that agreed, shown before the first difference.
    const before = [0, 0, 0];
    let at = 0;
    let mine = 0;
    let again = 0;
    for (; at < n; at++) {
      mine = claimed.next();
      again = drawing.next();
      if (mine !== again) break;
      before[at % 3] = mine;
    }
    if (at === n) return null;
    const from = Math.max(0, at - 3);
    const shownMine: number[] = [];
    for (let i = from; i < at; i++) shownMine.push(before[i % 3]);
    const shownAgain = shownMine.slice();
    shownMine.push(mine);
    shownAgain.push(again);
    let i = at + 1;
    for (; i < n && shownMine.length < SHORTENED_ITEMS; i++) {
      shownMine.push(claimed.next());
      shownAgain.push(drawing.next());
    }
    if (more) drawing.skip(n - i);
    return {
      key,
      claimed: { length: n, from, floors: shownMine },
      recomputed: { length: n, from, floors: shownAgain },
      at,
    };
  }
}


// Where a list's floors lie in the record: its value's bytes and its items.
interface List {
  s: number;
  e: number;
  length: number;
}

// A list's floors read again from the record's bytes, left to right: its
// items were checked when the line was read.
class Items {
  private at: number;
  private readonly end: number;

  constructor(
    private readonly b: Uint8Array,
    list: List,
  ) {
    this.at = list.s;
    this.end = list.e;
  }

  next(): number {
    const b = this.b;
    const end = this.end;
    let i = this.at;
    for (let k: number; (k = blankAt(b, i, end)) !== 0; ) i += k;
    const negative = b[i] === 0x2d;
    if (negative) i++;
    let value = 0;
    for (let d: number; i < end && (d = b[i] - 0x30) >= 0 && d <= 9; i++) value = value * 10 + d;
    while (i < end && b[i] !== 0x2c) i++;
    this.at = i + 1;
    return negative ? -value : value;
  }
}

// The runs (low ≤ high each) sorted and joined where they overlap or touch,
// as the announcement writes them: its first SHOWN_CHARS + 1 characters at
// least, all a report shows. Sorts the arrays given. The starts and the ends
// sorted each on its own give the same union: at a floor, a run that starts
// there is counted before one that ended just below it.
function mergedText(lows: Int32Array, highs: Int32Array): string {
  lows.sort();
  highs.sort();
  const n = lows.length;
  let text = '';
  let open = 0;
  let start = 0;
  for (let i = 0, j = 0; j < n; ) {
    if (i < n && lows[i] <= highs[j] + 1) {
      if (open++ === 0) start = lows[i];
      i++;
    } else {
      if (--open === 0) {
        text += (text ? ', ' : '') + runText(start, highs[j]);
        if (text.length > SHOWN_CHARS) return text;
      }
      j++;
    }
  }
  return text;
}

function blank(): Outcome {
  return {
    verdict: 0,
    code: null,
    line: null,
    differences: [],
    source: null,
    value: null,
    field: null,
    item: null,
    canonical: null,
    eligible: null,
    count: null,
    round: null,
  };
}

// A text in UTF-8, as TextEncoder writes it, a piece at a time: a browser's
// TextEncoder.encode copies a whole string twice over on its way, three
// times the bytes of a pasted record at once. The pieces are encoded twice,
// to count and then in place: as fast as one encode, the counting in native
// code.
export function utf8(text: string): Uint8Array {
  const PIECE = 1 << 20;
  const encoder = new TextEncoder();
  // Never between the halves of a pair.
  const end = (at: number) => {
    const e = Math.min(text.length, at + PIECE);
    return e < text.length && (text.charCodeAt(e - 1) & 0xfc00) === 0xd800 ? e - 1 : e;
  };
  const scratch = new Uint8Array(3 * Math.min(PIECE, text.length));
  let length = 0;
  for (let at = 0; at < text.length; at = end(at)) length += encoder.encodeInto(text.slice(at, end(at)), scratch).written;
  const out = new Uint8Array(length);
  for (let at = 0, written = 0; at < text.length; at = end(at)) {
    written += encoder.encodeInto(text.slice(at, end(at)), out.subarray(written)).written;
  }
  return out;
}

// Reads the record and recomputes what it claims. `onProgress` hears
// (done, total) now and then, done never going back, and (total, total) at
// the end of a record read in full.
export function verify(bytes: Uint8Array, onProgress?: Progress, options: Options = {}): Outcome {
  const watch = new Watch(onProgress, 4 * bytes.length);
  try {
    const outcome = new Reader(bytes, watch, options.whole ?? false).read();
    watch.report(watch.total);
    return outcome;
  } catch (error) {
    if (!(error instanceof Stop)) throw error;
    if (error.code !== 'too-large') watch.report(watch.total);
    return {
      ...blank(),
      verdict: 2,
      code: error.code,
      line: error.line,
      field: error.field,
      item: error.more.item ?? null,
      canonical: error.more.canonical ?? null,
      eligible: error.more.eligible ?? null,
    };
  }
}

// A list read with { whole: true }, written out.
function wholeText(list: Floors): string {
  if (list.floors.length !== list.length) throw new Error('a list shortened for a report, not read whole');
  return list.floors.join(', ');
}

// The outcome as the differential oracle writes it, of a record read with
// { whole: true }: lists in full.
export function oracleJson(o: Outcome): {
  verdict: number;
  code: string | null;
  line: number | null;
  differences: [string, string, string | null][];
  round: number | null;
} {
  return {
    verdict: o.verdict,
    code: o.code,
    line: o.line,
    differences: o.differences.map((d): [string, string, string | null] => [
      d.key,
      typeof d.claimed === 'string' ? d.claimed : wholeText(d.claimed),
      d.recomputed === null ? null : typeof d.recomputed === 'string' ? d.recomputed : wholeText(d.recomputed),
    ]),
    round: o.round,
  };
}
