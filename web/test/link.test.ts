// A record carried in a link: its base64url read strictly, held to Node's
// own codec, the 8 KiB bound at its edge, and a link found in a paste.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LINK_LIMIT, base64url, linkRecord, pastedLink } from '../src/link';

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

// Canonical: the alphabet alone, and Node's (lenient) decoder gives bytes
// that encode back to the same text.
function canonical(text: string): boolean {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) return false;
  const bytes = Buffer.from(text, 'base64url');
  return bytes.toString('base64url') === text;
}

test('base64url: a table of spellings, each read or refused', () => {
  const cases: [string, string, number[] | null][] = [
    ['empty', '', []],
    ['one byte', 'AQ', [1]],
    ['two bytes', 'AAE', [0, 1]],
    ['three bytes', '-_-_', [0xfb, 0xff, 0xbf]],
    ['four bytes, the last in two characters', 'AAAA_w', [0, 0, 0, 0xff]],
    ['a length of 4k + 1', 'AAAAA', null],
    ['one character', 'A', null],
    ['bits past the last byte, of two characters', 'AR', null],
    ['bits past the last byte, of three characters', 'AAF', null],
    ['padding', 'AQ==', null],
    ['padding in the middle', 'AQ==AQ', null],
    ['base64\'s own "+" and "/"', '+/+/', null],
    ['a space', 'AA AA', null],
    ['a blank at the end', 'AAAA\u3000', null],
    ['percent-encoded', '%41AAA', null],
    ['a full-width letter', 'ＡAAA', null],
    ['a zero-width space', 'AA\u200bAA', null],
    ['a line break', 'AAAA\nAAAA', null],
  ];
  for (const [what, text, bytes] of cases) {
    const got = base64url(text);
    assert.deepEqual(got === null ? null : [...got], bytes, what);
  }
});

test('base64url: every text of up to three characters read exactly as Node reads the canonical ones', () => {
  // The alphabet and the characters next to it and base64's others.
  const chars = [...ALPHABET, '+', '/', '=', '.', '@', '[', '`', '{', ' ', '\u00c0'];
  const wrong: string[] = [];
  const check = (text: string) => {
    const got = base64url(text);
    const expected = canonical(text) ? Buffer.from(text, 'base64url') : null;
    if ((got === null) !== (expected === null) || (got && !Buffer.from(got).equals(expected!))) wrong.push(JSON.stringify(text));
  };
  check('');
  for (const a of chars) {
    check(a);
    for (const b of chars) {
      check(a + b);
      for (const c of chars) check(a + b + c);
    }
  }
  assert.deepEqual(wrong.slice(0, 20), []);
});

test('base64url: bytes of every length to 70 come back whole', () => {
  let x = 7;
  for (let n = 0; n <= 70; n++) {
    const bytes = Buffer.alloc(n);
    for (let i = 0; i < n; i++) bytes[i] = (x = (Math.imul(x, 1103515245) + 12345) >>> 0) >>> 24;
    assert.deepEqual(Buffer.from(base64url(bytes.toString('base64url'))!), bytes, `${n} bytes`);
  }
});

test('a fragment holds a record when it starts with "record=", of 8 KiB at most', () => {
  const of = (n: number) => Buffer.alloc(n, 'x').toString('base64url');
  assert.equal(of(LINK_LIMIT).length, 10923);
  const cases: [string, string, string][] = [
    ['no fragment', '', 'none'],
    ['another fragment', 'verify', 'none'],
    ['the key in upper case', `Record=${of(3)}`, 'none'],
    ['no "="', `record${of(3)}`, 'none'],
    ['an empty record', 'record=', '0 bytes'],
    ['a record', `record=${of(245)}`, '245 bytes'],
    ['8 KiB', `record=${of(LINK_LIMIT)}`, '8192 bytes'],
    ['a byte more', `record=${of(LINK_LIMIT + 1)}`, 'too-large'],
    ['a byte more, and damaged', `record=${of(LINK_LIMIT + 1)}*`, 'damaged'],
    ['8 KiB, its last character dropped', `record=${of(LINK_LIMIT).slice(0, -1)}`, 'damaged'],
    ['a second fragment after it', `record=${of(3)}#record=${of(3)}`, 'damaged'],
  ];
  for (const [what, fragment, expected] of cases) {
    const got = linkRecord(fragment);
    assert.equal(got === null ? 'none' : 'error' in got ? got.error : `${got.bytes.length} bytes`, expected, what);
  }
});

test('a paste is a link when, trimmed, it is one line holding "#record="', () => {
  const link = 'https://quisbarn.com/floordraw-verify.html#record=AQ';
  const record = 'floordraw-draw-v1\nfirst: 1\n';
  const cases: [string, string, string | null][] = [
    ['the link', link, 'record=AQ'],
    ['blanks and line ends around it', ` \u3000\r\n${link}\u00a0\n`, 'record=AQ'],
    ['words before it', `核对链接：${link}`, 'record=AQ'],
    ['another address', 'file:///home/me/floordraw-verify.html#record=AQ', 'record=AQ'],
    ['a damaged link', `${link}。`, 'record=AQ。'],
    ['a record with its link after it, as 复制记录 copies it', `${record}\n核对链接：\n${link}\n`, null],
    ['a link on two lines', 'https://quisbarn.com/\nfloordraw-verify.html#record=AQ', null],
    ['U+2028 is no line end', `a\u2028${link}`, 'record=AQ'],
    ['another fragment', 'https://quisbarn.com/floordraw-verify.html#verify', null],
    ['a record', record, null],
  ];
  for (const [what, text, expected] of cases) assert.equal(pastedLink(text), expected, what);
});
