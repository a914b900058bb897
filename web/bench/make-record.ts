// Writes a record for the benchmarks to standard output, made with the page's
// own derivation (the benchmarks hold every verifier to the same verdict on
// it). Usage: node web/dist/bench/make-record.mjs KIND N
//   genuine N       a genuine record of N winners from floors 1 to 2·10^9
//   late N          about N bytes: three winners of 500 floors and a list of
//                   replacements "1, 1, …" that the sense checks refuse only
//                   once it is read to its end
//   last-differs N  about N bytes of genuine winners, the last one changed
import { writeSync } from 'node:fs';
import { announcementText, draw, fingerprint, seedOf } from '../src/derive';

const SOURCE = 'drand quicknet 第 1000 轮的 randomness';
const VALUE = 'fe290beca10872ef2fb164d2aa4442de4566183ec51c56ff3cd603d930e54fdd';
const noRuns = { lows: new Int32Array(0), highs: new Int32Array(0), length: 0 };

function write(text: string | Uint8Array): void {
  const bytes = typeof text === 'string' ? Buffer.from(text, 'utf8') : text;
  for (let at = 0; at < bytes.length; ) at += writeSync(1, bytes, at, Math.min(bytes.length - at, 1 << 24));
}

// Floors as "a, b, c", written a chunk at a time.
function writeList(floors: Int32Array): void {
  const chunk = 1 << 16;
  for (let at = 0; at < floors.length; at += chunk) {
    const part = Array.from(floors.subarray(at, at + chunk)).join(', ');
    write(at === 0 ? part : ', ' + part);
  }
}

function genuine(first: number, last: number, count: number, changeLast: boolean): void {
  const announcement = announcementText(first, last, count, noRuns, SOURCE);
  const floors = draw(first, noRuns, last - first + 1, seedOf(announcement, VALUE), count);
  if (changeLast) floors[count - 1] = floors[count - 1] === last ? last - 1 : floors[count - 1] + 1;
  write(`${announcement}value: ${VALUE}\nwinners: `);
  writeList(floors);
  write(`\nreplacements:\nfingerprint: ${fingerprint(announcement)}\n`);
}

const [kind, size] = [process.argv[2], Number(process.argv[3])];
if (!(size >= 1)) throw new Error('usage: make-record.mjs genuine|late|last-differs N');
if (kind === 'genuine') {
  genuine(1, 2000000000, size, false);
} else if (kind === 'last-differs') {
  // A floor of 1..2·10^9 takes about 11.4 bytes with its ", ".
  genuine(1, 2000000000, Math.floor(size / 11.4), true);
} else if (kind === 'late') {
  const announcement = announcementText(1, 500, 3, noRuns, SOURCE);
  const floors = draw(1, noRuns, 500, seedOf(announcement, VALUE), 3);
  write(`${announcement}value: ${VALUE}\nwinners: ${Array.from(floors).join(', ')}\nreplacements: 1`);
  const block = Buffer.alloc(3 << 20, ', 1');
  for (let left = Math.floor(size / 3); left > 0; left -= block.length / 3) {
    write(left >= block.length / 3 ? block : block.subarray(0, 3 * left));
  }
  write(`\nfingerprint: ${fingerprint(announcement)}\n`);
} else {
  throw new Error(`unknown kind ${kind}`);
}
