// What a verification says of a record: its verdict and, for each verdict,
// what the reports and the differential oracle need. Shared by the reader,
// the reports, the page and its worker.
import type { FloorTable } from './lookup';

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
  // Verdict 0, when asked for: what the floor lookup answers from.
  floors: FloorTable | null;
}

export function emptyOutcome(): Outcome {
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
    floors: null,
  };
}
