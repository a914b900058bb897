// "Is my floor a winner?" answered from a verified record's lists, at every
// change of the field: the lists are kept as typed arrays (four bytes a
// floor), and a floor is found by a native scan, a millisecond for a
// million floors, never by drawing again.
import { trimBlanks } from './bytes';

// What a verified record says of every floor: its range, its exclusions as
// the announcement writes them (ascending runs, apart), and its lists in
// draw order.
export interface FloorTable {
  first: number;
  last: number;
  lows: Int32Array;
  highs: Int32Array;
  winners: Int32Array;
  replacements: Int32Array;
}

export const NOT_A_FLOOR = '请输入一个楼层号（整数）。';

// The floor a field names: its blanks trimmed, then an optional final "楼"
// and the blanks before it; the rest a number as the record writes one.
export function floorOf(text: string): number | null {
  let t = trimBlanks(text);
  if (t.endsWith('楼')) t = trimBlanks(t.slice(0, -1));
  if (!/^-?(0|[1-9][0-9]{0,9})$/.test(t) || t === '-0') return null;
  const f = Number(t);
  return f < -2147483648 || f > 2147483647 ? null : f;
}

function excluded(table: FloorTable, f: number): boolean {
  const { lows, highs } = table;
  // The last run starting at or below f.
  let lo = 0;
  let hi = lows.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (lows[mid] <= f) lo = mid + 1;
    else hi = mid;
  }
  return lo > 0 && f <= highs[lo - 1];
}

// The answer to a field's text; null for a field empty or of blanks alone.
export function floorAnswer(table: FloorTable, text: string): string | null {
  if (trimBlanks(text) === '') return null;
  const f = floorOf(text);
  if (f === null) return NOT_A_FLOOR;
  if (f < table.first || f > table.last) return `${f} 楼不在 ${table.first}–${table.last} 之间。`;
  if (excluded(table, f)) return `${f} 楼在排除之列。`;
  const i = table.winners.indexOf(f);
  if (i >= 0) return `${f} 楼是第 ${i + 1} 个中奖楼层。`;
  const j = table.replacements.indexOf(f);
  if (j >= 0) return `${f} 楼是第 ${j + 1} 个候补楼层。`;
  return `${f} 楼未中奖。`;
}
