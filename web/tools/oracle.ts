// The page's record reader for the differential fuzzer: records on standard
// input, each its byte length in decimal, "\n", then its bytes; for each, one
// line of JSON with what the reader made of it, lists in full, and the drand
// quicknet round its source names (null for none), as the program's
// floordraw_record_oracle writes it. With --report, each line is
// {"report": "..."}, the Chinese report instead.
import { oracleJson } from '../src/oracle-json';
import { verify } from '../src/record';
import { reportText } from '../src/report';

// Escaped as the program's JSON writer does: \" \\ and \u00XX below 0x20.
function jsonString(text: string): string {
  // A list of a million floors needs nothing escaped.
  if (!/["\\\u0000-\u001f]/.test(text)) return `"${text}"`;
  let out = '"';
  for (const c of text) {
    const code = c.charCodeAt(0);
    if (c === '"' || c === '\\') out += '\\' + c;
    else if (code < 0x20) out += '\\u00' + code.toString(16).padStart(2, '0');
    else out += c;
  }
  return out + '"';
}

function nullable(text: string | null): string {
  return text === null ? 'null' : jsonString(text);
}

function answer(record: Uint8Array, report: boolean): string {
  // A report shows what the page's worker keeps; the JSON, lists in full.
  const outcome = verify(record, undefined, { whole: !report });
  if (report) return `{"report":${jsonString(reportText(outcome))}}`;
  const o = oracleJson(outcome);
  const differences = o.differences.map(([key, claimed, recomputed]) =>
    `[${jsonString(key)},${jsonString(claimed)},${nullable(recomputed)}]`);
  return (
    `{"verdict":${o.verdict},"code":${nullable(o.code)},"line":${o.line === null ? 'null' : o.line}` +
    `,"differences":[${differences.join(',')}],"round":${o.round === null ? 'null' : o.round}}`
  );
}

function fail(message: string): never {
  process.stderr.write(`floordraw-verify oracle: ${message}\n`);
  process.exit(2);
}

async function main(): Promise<void> {
  const report = process.argv.includes('--report');
  let out: string[] = [];
  const flush = async (): Promise<void> => {
    if (out.length === 0) return;
    const text = out.join('');
    out = [];
    if (!process.stdout.write(text)) await new Promise((resolve) => process.stdout.once('drain', resolve));
  };
  // The input not answered yet, joined only once it holds what is needed:
  // a record of 256 MiB arrives in thousands of chunks.
  let chunks: Buffer[] = [];
  let have = 0;
  let need = 1;
  for await (const chunk of process.stdin) {
    chunks.push(chunk as Buffer);
    have += (chunk as Buffer).length;
    if (have < need) continue;
    const pending = chunks.length === 1 ? chunks[0] : Buffer.concat(chunks, have);
    let at = 0;
    for (;;) {
      const newline = pending.indexOf(10, at);
      if (newline < 0) {
        need = pending.length - at + 1;
        break;
      }
      const length = pending.toString('latin1', at, newline);
      if (!/^[0-9]+$/.test(length)) fail(`bad length line "${length}"`);
      const end = newline + 1 + Number(length);
      if (end > pending.length) {
        need = end - at;
        break;
      }
      const record = pending.subarray(newline + 1, end);
      out.push(answer(new Uint8Array(record.buffer, record.byteOffset, record.length), report) + '\n');
      if (out.length >= 256) await flush();
      at = end;
    }
    chunks = at < pending.length ? [pending.subarray(at)] : [];
    have = pending.length - at;
  }
  if (have) fail('the input ends within a record');
  await flush();
}

main().catch((error: unknown) => fail(String(error)));
