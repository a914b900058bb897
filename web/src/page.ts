// The audience's page: the record is verified in a worker (a long record
// never freezes the page, and 取消 ends the worker), the drand round named by
// its source fetched and checked, and a round suggested to hosts.
import {
  DEFAULT_RELAYS, beaconText, fetchFailureText, fetchRound, firstRoundAfter, QUICKNET, relayRejection, roundTime,
  suggestedSource, timesText, type BeaconResult, type FetchFailure,
} from './drand';
import { LIMIT } from './record';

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

let held: { name: string; bytes: Uint8Array } | null = null;
let running: Worker | null = null;
let progressTimer = 0;
// The value of the record that verified, which a round is checked against.
let lastValue: string | null = null;

function hold(name: string, bytes: Uint8Array, size: number) {
  held = { name, bytes };
  record.value = '';
  fileStatus.hidden = false;
  fileStatus.textContent = `正在验证文件“${name}”（${sizeText(size)}）`;
}

function release() {
  held = null;
  fileStatus.hidden = true;
  fileStatus.textContent = '';
}

function stop() {
  running?.terminate();
  running = null;
  clearTimeout(progressTimer);
  progress.hidden = true;
  run.disabled = false;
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
}

function verifyNow() {
  stop();
  clearResult();
  const bytes = held ? held.bytes.slice() : null;
  const worker = new Worker(workerUrl);
  running = worker;
  run.disabled = true;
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
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    stop();
    show(verdict, report, 'unreadable', '无法完成', `验证没能完成：${event.message || '浏览器中止了验证（记录可能太大，内存不够）。'}`);
  };
  if (bytes) worker.postMessage({ bytes }, [bytes.buffer]);
  else worker.postMessage({ text: record.value });
}

const HEADINGS = [['ok', '通过'], ['bad', '不一致'], ['unreadable', '无法读取']] as const;

function showOutcome(m: { verdict: 0 | 1 | 2; report: string; value: string | null; round: number | null }) {
  const [kind, title] = HEADINGS[m.verdict];
  show(verdict, report, kind, title, m.report);
  checks.hidden = m.verdict !== 0;
  $('checks-value').textContent = m.value ?? '';
  // A round's check says something only of a record that is itself sound.
  if (m.verdict !== 0) return;
  lastValue = m.value ?? '';
  if (m.round !== null) showBeacon(m.round);
}

run.addEventListener('click', verifyNow);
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

async function openFile(file: File) {
  // The last verdict goes at once: it is not this file's.
  stop();
  clearResult();
  run.disabled = true;
  try {
    // Past the limit a record is too large whatever follows: a file of any
    // size costs no more than the limit and a byte.
    hold(file.name, new Uint8Array(await file.slice(0, LIMIT + 1).arrayBuffer()), file.size);
  } catch {
    run.disabled = false;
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
  beaconFetch.disabled = false;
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
  beaconFetch.disabled = true;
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
    beaconFetch.disabled = false;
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
