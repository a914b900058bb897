// The outcome as the differential oracle writes it (web/tools/oracle.ts), of
// a record read with { whole: true }: lists in full, as the program's
// floordraw_record_oracle writes them.
import type { Floors, Outcome } from './outcome';

// A list read with { whole: true }, written out.
function wholeText(list: Floors): string {
  if (list.floors.length !== list.length) throw new Error('a list shortened for a report, not read whole');
  return list.floors.join(', ');
}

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
