// A record's bytes as the grammar sees them: well-formed UTF-8, the twenty
// blanks, normalizing, numbers, the characters a source and a value may
// hold; and texts cut for a message. Also a text encoded to UTF-8 a piece at
// a time. Works on the bytes: a record may hold lines of a hundred megabytes.
import { BYTES_STEP, type Watch } from './progress';

// Characters of a record's text shown in a message.
export const SHOWN_CHARS = 40;

// The index of the first byte that is not well-formed UTF-8, or −1.
export function utf8Error(b: Uint8Array, watch: Watch): number {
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
export function blankAt(b: Uint8Array, i: number, end: number): number {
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

// Whether a UTF-16 code unit is one of the doc's twenty blanks (all of them
// lie within one unit): for texts outside a record, a field or a paste.
export function isBlank(c: number): boolean {
  if (c === 0x20 || c === 0x09 || c === 0x0b || c === 0x0c || c === 0xa0) return true;
  if (c < 0x1680) return false;
  return c === 0x1680 || (c >= 0x2000 && c <= 0x200a) || c === 0x202f || c === 0x205f || c === 0x3000;
}

// The text with the blanks at its ends taken off, and line ends too if asked.
export function trimBlanks(text: string, lineEnds = false): string {
  const off = (c: number) => isBlank(c) || (lineEnds && (c === 0x0a || c === 0x0d));
  let s = 0;
  let e = text.length;
  while (s < e && off(text.charCodeAt(s))) s++;
  while (e > s && off(text.charCodeAt(e - 1))) e--;
  return s === 0 && e === text.length ? text : text.slice(s, e);
}

// Bytes of the blank that ends just before i, or 0. The text is UTF-8, so
// a lead byte three back starts the character that ends here.
export function blankBefore(b: Uint8Array, i: number, start: number): number {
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
export function normalized(b: Uint8Array, s: number, e: number): Uint8Array {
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
export const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

// At most SHOWN_CHARS characters, "…" where cut.
export function cut(text: string): string {
  // The first SHOWN_CHARS + 1 characters lie within two UTF-16 units each.
  const chars = Array.from(text.slice(0, 2 * (SHOWN_CHARS + 1)));
  return chars.length > SHOWN_CHARS ? chars.slice(0, SHOWN_CHARS).join('') + '…' : text;
}

// b[s, e) cut for showing; the first SHOWN_CHARS + 1 characters lie within
// four bytes each.
export function shown(b: Uint8Array, s: number, e: number): string {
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

export function hidden(c: number): boolean {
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
export function notPrintableAscii(c: number): boolean {
  return c < 0x20 || c > 0x7e;
}

// The first code point of `text` that `refused` says no to, or −1.
export function firstRefused(text: string, refused: (c: number) => boolean): number {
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
export function numberAt(b: Uint8Array, s: number, e: number): number {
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

export function isHex(c: number): boolean {
  return (c >= 0x30 && c <= 0x39) || (c >= 0x61 && c <= 0x66) || (c >= 0x41 && c <= 0x46);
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
