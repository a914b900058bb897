// A record carried in a link: `<address>#record=<b64>`, b64 the record's
// UTF-8 in base64url without padding. Read strictly: one link, one spelling,
// so a link that a forum or a hand has changed is refused, never half read.
import { trimBlanks } from './bytes';

// The record's bytes at most: 8 KiB, 10923 characters of base64url.
export const LINK_LIMIT = 8192;

const PREFIX = 'record=';

export type LinkRecord = { bytes: Uint8Array } | { error: 'damaged' | 'too-large' };

// Each character's six bits, −1 outside the alphabet (A–Z a–z 0–9 - _).
const SIXES = new Int8Array(128).fill(-1);
for (let i = 0; i < 64; i++) {
  SIXES['ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_'.charCodeAt(i)] = i;
}

// The bytes of canonical unpadded base64url, or null: a character outside
// the alphabet, a length of 4k + 1, or bits set past the last byte.
export function base64url(text: string): Uint8Array | null {
  const n = text.length;
  if (n % 4 === 1) return null;
  const out = new Uint8Array(Math.floor((n * 3) / 4));
  let bits = 0;
  let held = 0;
  let at = 0;
  for (let i = 0; i < n; i++) {
    const c = text.charCodeAt(i);
    const six = c < 128 ? SIXES[c] : -1;
    if (six < 0) return null;
    bits = (bits << 6) | six;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out[at++] = (bits >> held) & 0xff;
      bits &= (1 << held) - 1;
    }
  }
  return bits === 0 ? out : null;
}

// What a fragment (the text after the first "#") holds: a record, a record
// that cannot be read or is too large, or null when it names no record.
export function linkRecord(fragment: string): LinkRecord | null {
  if (!fragment.startsWith(PREFIX)) return null;
  const b64 = fragment.slice(PREFIX.length);
  const bytes = base64url(b64);
  if (!bytes) return { error: 'damaged' };
  return bytes.length > LINK_LIMIT ? { error: 'too-large' } : { bytes };
}

// The fragment of a link pasted, with or without words before it: the
// text, its blanks and line ends trimmed, one line holding "#record=". The
// fragment starts at that "#record=". Null for any other text.
export function pastedLink(text: string): string | null {
  const line = trimBlanks(text, true);
  const at = line.indexOf(`#${PREFIX}`);
  if (at < 0 || line.indexOf('\n') >= 0 || line.indexOf('\r') >= 0) return null;
  return line.slice(at + 1);
}
