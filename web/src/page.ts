// The audience's page: the record is verified in a worker (a long record
// never freezes the page, and 取消 ends the worker), the drand round named by
// its source fetched and checked, and a round suggested to hosts.
import {
  DEFAULT_RELAYS, beaconText, fetchFailureText, fetchRound, firstRoundAfter, QUICKNET, relayRejection, roundTime,
  suggestedSource, timesText, type BeaconResult, type FetchFailure,
} from './drand';
import { utf8 } from './bytes';
import { linkRecord, pastedLink } from './link';
import { type FloorTable, floorAnswer } from './lookup';
import { emptyOutcome, type Outcome } from './outcome';
import { LIMIT } from './record';
import { reportText } from './report';

const $ = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T;

const record = $<HTMLTextAreaElement>('record');
const fileInput = $<HTMLInputElement>('file');
const fileStatus = $('file-status');
const run = $<HTMLButtonElement>('run');
const progress = $('progress');
const bar = $<HTMLProgressElement>('bar');
const percent = $('percent');
const verdict = $('verdict');
const report = $('report');
const checks = $('checks');
const beacon = $('beacon');
const linkStatus = $('link-status');
const lookup = $('lookup');
const floorField = $<HTMLInputElement>('floor');
const floorAnswerText = $('floor-answer');

const workerUrl = URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
const beaconWorkerUrl = URL.createObjectURL(new Blob([BEACON_WORKER_SOURCE], { type: 'text/javascript' }));

// The release asks drand's own relays over https alone (its policy allows no
// other); a test build takes relays on this machine and a short wait from its
// address.
let relays = DEFAULT_RELAYS;
let relayTimeoutMs: number | undefined;
if (TEST_BUILD) {
  const params = new URLSearchParams(location.search);
  const given = (params.get('relays') ?? '').split(',').map((r) => r.trim()).filter((r) => {
    try {
      const url = new URL(r);
      return url.protocol === 'https:' || url.protocol === 'http:';
    } catch {
      return false;
    }
  });
  if (given.length) relays = given;
  if (Number(params.get('relayTimeoutMs')) > 0) relayTimeoutMs = Number(params.get('relayTimeoutMs'));
}

function show(heading: HTMLElement, body: HTMLElement, kind: string | null, title: string, text: string) {
  heading.hidden = kind === null;
  heading.className = `verdict ${kind ?? ''}`;
  heading.textContent = title;
  body.hidden = false;
  body.textContent = text;
}

// A button at work keeps the keyboard's focus where the reader left it:
// marked unavailable and deaf to clicks, not disabled, which would drop it.
function busy(button: HTMLButtonElement, on: boolean) {
  button.setAttribute('aria-disabled', String(on));
}
const isBusy = (button: HTMLButtonElement) => button.getAttribute('aria-disabled') === 'true';

// As the desktop windows write a size: bytes below 1 KiB, else one decimal.
function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} 字节`;
  const units = [' KB', ' MB', ' GB'];
  let unit = 1024;
  let which = 0;
  const tenths = () => Math.floor(bytes / unit) * 10 + Math.floor(((bytes % unit) * 10 + unit / 2) / unit);
  while (which + 1 < units.length && tenths() >= 10240) {
    unit *= 1024;
    which++;
  }
  const shown = tenths();
  return `${Math.floor(shown / 10)}.${shown % 10}${units[which]}`;
}

// ---- the record ----

// As the desktop windows: a paste of more UTF-16 code units than this, or
// with a line longer than a preview shows whole, is taken as data. A text
// box lays out megabytes for seconds, a phone's for minutes.
const LARGEST_TYPED_PASTE = 64 * 1024;
const PREVIEW_LINE_CHARS = 2000;

function takesAsData(text: string): boolean {
  if (text.length > LARGEST_TYPED_PASTE) return true;
  for (let start = 0; ;) {
    const end = text.indexOf('\n', start);
    if ((end < 0 ? text.length : end) - start > PREVIEW_LINE_CHARS) return true;
    if (end < 0) return false;
    start = end + 1;
  }
}

// What the box shows of a paste held as data, as the windows show it: each
// line longer than PREVIEW_LINE_CHARS cut at its last comma that fits, with
// its items counted (the floors of a winners line). A text of many short
// lines is shown up to what a typed paste may hold.
function previewText(text: string): string {
  let shown = '';
  for (let start = 0; start < text.length;) {
    if (shown.length > LARGEST_TYPED_PASTE) return `${shown}…（只显示开头，验证的是粘贴的全部内容）`;
    const lf = text.indexOf('\n', start);
    const end = lf < 0 ? text.length : lf;
    if (end - start > PREVIEW_LINE_CHARS) {
      let fits = start + PREVIEW_LINE_CHARS;
      // Never half of a surrogate pair.
      const last = text.charCodeAt(fits - 1);
      if (last >= 0xd800 && last < 0xdc00) fits--;
      let items = 1;
      for (let at = text.indexOf(',', start); at >= 0 && at < end; at = text.indexOf(',', at + 1)) items++;
      const comma = text.lastIndexOf(',', fits);
      shown += `${text.slice(start, comma >= start ? comma : fits)} …（共 ${items} 个楼层，验证的是完整内容）`;
    } else {
      shown += text.slice(start, end);
    }
    if (lf < 0) break;
    shown += '\n';
    start = lf + 1;
  }
  return shown;
}

// The UTF-8 length of a text as TextEncoder writes it (a lone surrogate as
// U+FFFD's three bytes), counted without encoding: encoding megabytes of a
// two-byte string takes a paste's frame a tenth of a second or more.
function utf8Length(text: string): number {
  let length = text.length;
  for (const run of text.match(/[^\0-\x7f]+/g) ?? []) {
    for (let i = 0; i < run.length; i++) {
      const c = run.charCodeAt(i);
      if (c < 0x800) {
        length += 1;
      } else {
        if (c >= 0xd800 && c < 0xdc00 && (run.charCodeAt(i + 1) & 0xfc00) === 0xdc00) i++;
        length += 2;
      }
    }
  }
  return length;
}

// A record taken as data: a file's bytes; a paste's text, which the worker
// encodes off the page's thread; or a file past the limit, left unread.
// What is verified is this, never the box's text.
type Held = { bytes: Uint8Array } | { text: string } | { tooLarge: true };
let held: Held | null = null;
let running: Worker | null = null;
let progressTimer = 0;
// The value of the record that verified, which a round is checked against.
let lastValue: string | null = null;
// The lists of the record that verified, which the floor lookup answers from.
let floors: FloorTable | null = null;
// The record held came from the address's link: the link stays in the
// address, so that a reload shows the same record, until the record goes.
let heldFromAddress = false;

function hold(what: Held, status: string, preview: string) {
  forgetAddress();
  held = what;
  record.value = preview;
  // A preview is not the record: editing it would change nothing verified.
  record.readOnly = preview !== '';
  fileStatus.hidden = false;
  fileStatus.textContent = status;
}

function release() {
  forgetAddress();
  held = null;
  record.readOnly = false;
  fileStatus.hidden = true;
  fileStatus.textContent = '';
}

function stop() {
  running?.terminate();
  running = null;
  clearTimeout(progressTimer);
  progress.hidden = true;
  busy(run, false);
}

// Whatever was shown belongs to the record before: it goes all at once, the
// drand part with it, so that no verdict stands beside a record it is not of.
function clearResult() {
  verdict.hidden = true;
  verdict.textContent = '';
  report.hidden = true;
  report.textContent = '';
  checks.hidden = true;
  beacon.hidden = true;
  lastValue = null;
  endBeacon();
  floors = null;
  lookup.hidden = true;
  floorField.value = '';
  floorAnswerText.textContent = '';
  linkStatus.hidden = true;
  linkStatus.textContent = '';
}

// What every verifier says of a record past the limit, said without reading it.
const TOO_LARGE: Outcome = { ...emptyOutcome(), verdict: 2, code: 'too-large' };

function verifyNow() {
  stop();
  clearResult();
  if (held && 'tooLarge' in held) {
    showOutcome({ ...TOO_LARGE, report: reportText(TOO_LARGE) });
    return;
  }
  // A paste held as text goes as its UTF-8, moved and not copied: cloned, a
  // string of UTF-16 costs the worker twice the bytes again, on a heap whose
  // end takes the page down with it.
  const bytes = held && 'bytes' in held ? held.bytes.slice() : held && 'text' in held ? utf8(held.text) : null;
  const worker = new Worker(workerUrl);
  running = worker;
  busy(run, true);
  bar.value = 0;
  percent.textContent = '0%';
  // A short record is done before a bar would be seen.
  progressTimer = window.setTimeout(() => { progress.hidden = false; }, 200);
  worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'progress') {
      const p = m.total > 0 ? Math.floor((m.done * 100) / m.total) : 0;
      bar.value = p;
      percent.textContent = `${p}%`;
    } else if (m.type === 'result') {
      stop();
      showOutcome(m);
    } else if (m.type === 'failed') {
      stop();
      show(verdict, report, 'unreadable', '无法完成', `验证没有完成：${m.message}`);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    stop();
    show(verdict, report, 'unreadable', '无法完成', `验证没有完成：${event.message || '浏览器中止了验证（记录可能太大，内存不够）。'}`);
  };
  // A message that could not be read back would otherwise leave the bar standing.
  worker.onmessageerror = () => {
    stop();
    show(verdict, report, 'unreadable', '无法完成', '验证没有完成：页面读不了验证程序送回的结果。');
  };
  if (bytes) worker.postMessage({ bytes }, [bytes.buffer]);
  else worker.postMessage({ text: held && 'text' in held ? held.text : record.value });
}

const HEADINGS = [['ok', '通过'], ['bad', '不一致'], ['unreadable', '无法读取']] as const;

function showOutcome(m: {
  verdict: 0 | 1 | 2; report: string; value: string | null; round: number | null; floors: FloorTable | null;
}) {
  const [kind, title] = HEADINGS[m.verdict];
  show(verdict, report, kind, title, m.report);
  checks.hidden = m.verdict !== 0;
  $('checks-value').textContent = m.value ?? '';
  // A round's check and the lookup say something only of a record that is
  // itself sound.
  if (m.verdict !== 0) return;
  lastValue = m.value ?? '';
  if (m.floors) showLookup(m.floors);
  if (m.round !== null) showBeacon(m.round);
}

run.addEventListener('click', () => {
  if (!isBusy(run)) verifyNow();
});
$('open').addEventListener('click', () => fileInput.click());
$('cancel').addEventListener('click', () => {
  stop();
  show(verdict, report, 'neutral', '已取消', '验证已取消。点“验证”重新开始。');
});
$('clear').addEventListener('click', () => {
  stop();
  release();
  record.value = '';
  fileInput.value = '';
  clearResult();
  record.focus();
});
record.addEventListener('input', () => {
  stop();
  if (held) release();
  clearResult();
});
record.addEventListener('paste', (event) => {
  const text = event.clipboardData?.getData('text/plain') ?? '';
  const link = pastedLink(text);
  if (link !== null) {
    event.preventDefault();
    openLink(link);
    return;
  }
  if (takesAsData(text)) {
    event.preventDefault();
    stop();
    clearResult();
    hold({ text }, `正在验证粘贴的记录（${sizeText(utf8Length(text))}）`, previewText(text));
    fileInput.value = '';
    return;
  }
  // Typed text in place of what was held: the browser puts it into an empty
  // box, and the input that follows takes the verdict away.
  if (held) {
    release();
    record.value = '';
  }
});

async function openFile(file: File) {
  // The last verdict goes at once: it is not this file's.
  stop();
  clearResult();
  const status = `正在验证文件“${file.name}”（${sizeText(file.size)}）`;
  // Past the limit a record is too large whatever it holds: not a byte of it is read.
  if (file.size > LIMIT) {
    hold({ tooLarge: true }, status, '');
    verifyNow();
    return;
  }
  busy(run, true);
  try {
    hold({ bytes: new Uint8Array(await file.slice(0, LIMIT + 1).arrayBuffer()) }, status, '');
  } catch {
    busy(run, false);
    show(verdict, report, 'unreadable', '无法打开', `打不开文件“${file.name}”。`);
    return;
  }
  verifyNow();
}
fileInput.addEventListener('change', () => {
  const file = fileInput.files?.[0];
  if (file) void openFile(file);
});
document.addEventListener('dragover', (event) => {
  if (!event.dataTransfer?.types.includes('Files')) return;
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  document.body.classList.remove('dragging');
  const file = event.dataTransfer?.files[0];
  if (!file) return;
  event.preventDefault();
  void openFile(file);
});

// ---- a record in a link ----

const LINK_TEXTS = {
  damaged: '链接里的记录不完整或已损坏，读不出来：请向主持人要完整的链接，或者把记录粘贴到下面。',
  'too-large': '链接里的记录超过 8 KiB，链接带不了这么大的记录：请向主持人要记录文件，点“打开文件”核对。',
} as const;

// A link's record is held as its bytes, shown read-only and verified at
// once. A link that cannot be read is said to be so, and nothing else
// changes: what the box holds and its verdict stay.
function openLink(fragment: string, fromAddress = false) {
  const got = linkRecord(fragment);
  if (!got) return;
  if ('error' in got) {
    linkStatus.hidden = false;
    linkStatus.textContent = LINK_TEXTS[got.error];
    return;
  }
  stop();
  clearResult();
  // The address holds this link now, whatever it held before.
  if (fromAddress) heldFromAddress = false;
  const preview = new TextDecoder().decode(got.bytes);
  hold({ bytes: got.bytes }, `正在验证链接里的记录（${sizeText(got.bytes.length)}）`, previewText(preview));
  fileInput.value = '';
  heldFromAddress = fromAddress;
  verifyNow();
}

// The fragment as written: after the first "#".
const openAddress = () => openLink(location.hash.slice(1), true);

// The record the address's link carried has gone from the box: so goes the
// link, so that a reload shows what the box shows, and the same link given
// again is a change of the address the page hears.
function forgetAddress() {
  if (!heldFromAddress) return;
  heldFromAddress = false;
  // None when the reader took it from the address bar already.
  const at = location.href.indexOf('#');
  if (at >= 0) history.replaceState(history.state, '', location.href.slice(0, at));
}

window.addEventListener('hashchange', openAddress);

// ---- my floor ----

function showLookup(table: FloorTable) {
  floors = table;
  lookup.hidden = false;
  // A phone's digit pad where no floor is below zero: some have no minus key.
  floorField.inputMode = table.first >= 0 ? 'numeric' : 'text';
}

floorField.addEventListener('input', () => {
  floorAnswerText.textContent = floors ? (floorAnswer(floors, floorField.value) ?? '') : '';
});

// ---- the drand round ----

const beaconVerdict = $('beacon-verdict');
const beaconBody = $('beacon-text');
const beaconFetch = $<HTMLButtonElement>('beacon-fetch');
let beaconRound = 0;
// The fetch or check under way: aborting it ends its worker too.
let beaconRun: AbortController | null = null;

function endBeacon() {
  beaconRun?.abort();
  beaconRun = null;
  beaconVerdict.hidden = true;
  beaconVerdict.textContent = '';
  beaconBody.hidden = true;
  beaconBody.textContent = '';
  busy(beaconFetch, false);
}

function showBeacon(round: number) {
  beaconRound = round;
  beacon.hidden = false;
  const times = timesText(roundTime(round));
  $('beacon-round').textContent = String(round);
  $('beacon-beijing').textContent = times.beijing;
  $('beacon-local').textContent = times.local;
  $('beacon-url').textContent = `${relays[0].replace(/\/+$/, '')}/${QUICKNET.chainHash}/public/${round}`;
}

// Starts a run, ending the one before, and a worker for its checks: one for
// all the relays asked, so the curve's tables are set up once.
function startBeacon(waiting: string) {
  endBeacon();
  const run = new AbortController();
  beaconRun = run;
  busy(beaconFetch, true);
  show(beaconVerdict, beaconBody, null, '', waiting);
  const worker = new Worker(beaconWorkerUrl);
  run.signal.addEventListener('abort', () => worker.terminate());
  const round = beaconRound;
  const value = lastValue ?? '';
  const check = (json: string) => new Promise<BeaconResult>((resolve, reject) => {
    const aborted = () => reject(run.signal.reason);
    if (run.signal.aborted) return aborted();
    run.signal.addEventListener('abort', aborted, { once: true });
    worker.onmessage = (event) => {
      run.signal.removeEventListener('abort', aborted);
      resolve(event.data.result as BeaconResult);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      run.signal.removeEventListener('abort', aborted);
      reject(new Error(event.message || '浏览器中止了核对'));
    };
    worker.postMessage({ round, json, value });
  });
  const finish = () => {
    run.abort();
    if (beaconRun !== run) return false;
    beaconRun = null;
    busy(beaconFetch, false);
    return true;
  };
  return { run, round, check, finish };
}

const BEACON_HEADINGS: Record<BeaconResult['kind'], readonly [string, string]> = {
  matches: ['ok', '随机值相符'],
  holds: ['neutral', '含有这一轮的随机值'],
  differs: ['bad', '随机值不符'],
  'bad-signature': ['bad', '签名无效'],
  'wrong-round': ['bad', '轮次不对'],
  malformed: ['unreadable', '不是这一轮的数据'],
};

function showResult(result: BeaconResult, said: string[] = []) {
  const [kind, title] = BEACON_HEADINGS[result.kind];
  show(beaconVerdict, beaconBody, kind, title, [beaconText(result), ...said].join('\n'));
}

function relaysSaid(failures: FetchFailure[]): string[] {
  return failures.map(({ relay, reason }) => `  ${relay}：${reason}`);
}

beaconFetch.addEventListener('click', async () => {
  if (isBusy(beaconFetch)) return;
  const { run, round, check, finish } = startBeacon(`正在从 drand 的服务器取第 ${beaconRound} 轮…`);
  // What the relay whose answer decided was found to say.
  const decided: { result?: BeaconResult } = {};
  try {
    const got = await fetchRound(round, relays, {
      timeoutMs: relayTimeoutMs,
      signal: run.signal,
      check: async (json) => {
        const result = await check(json);
        const why = relayRejection(result);
        if (why === null) decided.result = result;
        return why;
      },
    });
    if (!finish()) return;
    if ('json' in got && decided.result) {
      showResult(decided.result, [
        `（数据来自 ${got.relay}）`,
        ...(got.failures.length ? ['先问过的中继没有给出这一轮：', ...relaysSaid(got.failures)] : []),
      ]);
    } else {
      show(beaconVerdict, beaconBody, 'unreadable', '没有取到',
        `${fetchFailureText(round, got.failures)}\n可以稍后再试，或者在别处取得这一轮的 JSON，粘贴到下面。`);
    }
  } catch (error) {
    if (!finish()) return;
    show(beaconVerdict, beaconBody, 'unreadable', '无法完成',
      `核对没能完成：${error instanceof Error ? error.message : String(error)}`);
  }
});

$('beacon-check').addEventListener('click', async () => {
  const { check, finish } = startBeacon('正在核对签名…');
  try {
    const result = await check($<HTMLTextAreaElement>('beacon-json').value);
    if (finish()) showResult(result);
  } catch (error) {
    if (finish())
      show(beaconVerdict, beaconBody, 'unreadable', '无法完成',
        `核对没能完成：${error instanceof Error ? error.message : String(error)}`);
  }
});

// ---- a round for hosts ----

const closeTime = $<HTMLInputElement>('close-time');
function suggest() {
  const at = closeTime.value ? new Date(closeTime.value).getTime() : NaN;
  $('host-result').hidden = Number.isNaN(at);
  if (Number.isNaN(at)) return;
  const round = firstRoundAfter(Math.floor(at / 1000));
  const times = timesText(roundTime(round));
  $('host-round').textContent = `第 ${round} 轮`;
  $('host-beijing').textContent = times.beijing;
  $('host-local').textContent = times.local;
  $('host-source').textContent = suggestedSource(round);
  $('host-copied').textContent = '';
}
closeTime.addEventListener('input', suggest);
closeTime.addEventListener('change', suggest);
$('host-copy').addEventListener('click', async () => {
  const text = $('host-source').textContent ?? '';
  let copied = false;
  try {
    await navigator.clipboard.writeText(text);
    copied = true;
  } catch {
    // file:// or an old browser: copy through a selection.
    const area = document.createElement('textarea');
    area.value = text;
    document.body.append(area);
    area.select();
    copied = document.execCommand('copy');
    area.remove();
  }
  $('host-copied').textContent = copied ? '已复制' : '没能复制，请手动选中上面的文字复制';
});
suggest();
openAddress();
