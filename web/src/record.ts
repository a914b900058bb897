// A public draw's record read by the grammar in docs/public-draw.md, step by
// step in its order, and checked by recomputing it. Works on the bytes: a
// record may hold lines of a hundred megabytes, decoded only where a value's
// text is needed.
import {
  blankAt, blankBefore, codePointName, decoder, firstRefused, hidden, isHex, normalized, notPrintableAscii, numberAt,
  shown, SHOWN_CHARS, utf8Error,
} from './bytes';
import { Drawing, HEADER, Runs, announced, runText } from './derive';
import { quicknetRound } from './drand';
import type { FloorTable } from './lookup';
import {
  type Code, type Difference, type FieldKey, type Key, KEYS, type Outcome, SHORTENED_ITEMS, SHOWN_LIST_ITEMS,
  emptyOutcome,
} from './outcome';
import { BYTES_STEP, ITEMS_STEP, type Progress, Stop, Watch } from './progress';

// Larger records are refused unread: 256 MiB.
export const LIMIT = 268435456;

export interface Options {
  // Every floor of a list that differs, drawing to the end: the differential
  // oracle prints them all. A report needs only those it shows.
  whole?: boolean;
  // A verified record's range, exclusions and lists as typed arrays, for the
  // floor lookup: kept only once the record verified, so that reading one
  // that does not holds no more than before.
  floors?: boolean;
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
    private readonly keepFloors: boolean,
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
      this.fieldValue(key, s, e);
    }
  }

  private fieldValue(key: FieldKey, s: number, e: number): void {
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
      ...emptyOutcome(),
      verdict: differences.length ? 1 : 0,
      differences,
      source: this.source,
      value: this.value,
      count,
      round: quicknetRound(this.source),
      floors: this.keepFloors && differences.length === 0 ? this.floorTable() : null,
    };
  }

  // A verified record's lists are the floors drawn: read again from its
  // bytes, four bytes a floor. The runs are the announcement's, ascending.
  private floorTable(): FloorTable {
    const floors = (list: List) => {
      const items = new Items(this.b, list);
      const out = new Int32Array(list.length);
      for (let i = 0; i < out.length; i++) out[i] = items.next();
      return out;
    };
    return {
      first: this.first,
      last: this.last,
      lows: this.runs.lows,
      highs: this.runs.highs,
      winners: floors(this.winners),
      replacements: floors(this.replacements),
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

// Reads the record and recomputes what it claims. `onProgress` hears
// (done, total) now and then, done never going back, and (total, total) at
// the end of a record read in full.
export function verify(bytes: Uint8Array, onProgress?: Progress, options: Options = {}): Outcome {
  const watch = new Watch(onProgress, 4 * bytes.length);
  try {
    const outcome = new Reader(bytes, watch, options.whole ?? false, options.floors ?? false).read();
    watch.report(watch.total);
    return outcome;
  } catch (error) {
    if (!(error instanceof Stop)) throw error;
    if (error.code !== 'too-large') watch.report(watch.total);
    return {
      ...emptyOutcome(),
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
