// The verifier, off the page's thread: a record of a million winners would
// freeze the page for a moment.
import { verify } from './record';
import { reportText } from './report';

export type Request = { bytes: Uint8Array } | { text: string };

const post = (message: unknown) => (self as unknown as Worker).postMessage(message);

self.onmessage = (event: MessageEvent<Request>) => {
  const request = event.data;
  // A message per percent at most: the page draws each one.
  let shown = -1;
  // A paste is encoded here: a long one takes the page's thread a while.
  const bytes = 'text' in request ? new TextEncoder().encode(request.text) : request.bytes;
  const o = verify(bytes, (done, total) => {
    const percent = total > 0 ? Math.floor((done * 100) / total) : 0;
    if (percent !== shown) {
      shown = percent;
      post({ type: 'progress', done, total });
    }
  });
  post({ type: 'result', verdict: o.verdict, code: o.code, line: o.line, report: reportText(o), value: o.value, round: o.round });
};
