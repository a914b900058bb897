// The verifier, off the page's thread: a record of a million winners would
// freeze the page for a moment. Whatever stops it short (memory the browser
// would not give, a fault) is posted as 'failed', never left unsaid: past
// this worker's JS heap the browser would end the page itself, so the
// verification keeps its large data in typed arrays, whose allocation fails
// with a RangeError caught here.
import { utf8 } from './bytes';
import { verify } from './record';
import { failureText, reportText } from './report';

export type Request = { bytes: Uint8Array } | { text: string };

const post = (message: unknown, transfer: Transferable[] = []) =>
  (self as unknown as Worker).postMessage(message, transfer);

function run(bytes: Uint8Array): void {
  // A message per percent at most: the page draws each one.
  let shown = -1;
  const o = verify(bytes, (done, total) => {
    const percent = total > 0 ? Math.floor((done * 100) / total) : 0;
    if (percent !== shown) {
      shown = percent;
      post({ type: 'progress', done, total });
    }
  }, { floors: true });
  // A verified record's lists go to the page, moved: the page answers the
  // floor lookup once this worker has ended.
  const f = o.floors;
  post({ type: 'result', verdict: o.verdict, code: o.code, line: o.line, report: reportText(o), value: o.value,
    round: o.round, floors: f }, f ? [f.lows.buffer, f.highs.buffer, f.winners.buffer, f.replacements.buffer] : []);
}

function guarded(work: () => void): void {
  try {
    work();
  } catch (error) {
    post({ type: 'failed', message: failureText(error) });
  }
}

self.onmessage = (event: MessageEvent<Request>) =>
  guarded(() => {
    const request = event.data;
    if (!('text' in request)) return run(request.bytes);
    // A paste is encoded here, off the page's thread. The verification runs
    // in a task of its own, so that the text, twice its bytes in UTF-16, can
    // go while it runs: only this message's task holds it.
    const bytes = utf8(request.text);
    setTimeout(() => guarded(() => run(bytes)), 0);
  });
