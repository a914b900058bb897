// The audience's page: the record is verified in a worker (a long record
// never freezes the page, and 取消 ends the worker), the drand round named by
// its source fetched and checked, and a round suggested to hosts.
import {
  DEFAULT_RELAYS, beaconText, fetchFailureText, fetchRound, firstRoundAfter, QUICKNET, quicknetRound, roundTime,
  suggestedSource, timesText, type BeaconResult,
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

const params = new URLSearchParams(location.search);
const relays = (() => {
  const given = (params.get('relays') ?? '').split(',').map((r) => r.trim()).filter((r) => {
    try {
      const url = new URL(r);
      return url.protocol === 'https:' || url.protocol === 'http:';
    } catch {
      return false;
    }
  });
  return given.length ? given : DEFAULT_RELAYS;
})();
const relayTimeoutMs = Number(params.get('relayTimeoutMs')) > 0 ? Number(params.get('relayTimeoutMs')) : undefined;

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
let lastRecord: { source: string | null; value: string | null; verdict: number } | null = null;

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

function clearResult() {
  verdict.hidden = true;
  report.hidden = true;
  checks.hidden = true;
  beacon.hidden = true;
  lastRecord = null;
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

function showOutcome(m: { verdict: 0 | 1 | 2; report: string; source: string | null; value: string | null }) {
  const [kind, title] = HEADINGS[m.verdict];
  show(verdict, report, kind, title, m.report);
  checks.hidden = m.verdict !== 0;
  $('checks-value').textContent = m.value ?? '';
  lastRecord = { source: m.source, value: m.value, verdict: m.verdict };
  showBeacon();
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
  if (held) release();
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
const beaconText_ = $('beacon-text');
const beaconFetch = $<HTMLButtonElement>('beacon-fetch');
let beaconRound = 0;
let beaconWorker: Worker | null = null;

function showBeacon() {
  const round = lastRecord && lastRecord.verdict !== 2 && lastRecord.source ? quicknetRound(lastRecord.source) : null;
  beacon.hidden = round === null;
  beaconVerdict.hidden = true;
  beaconText_.hidden = true;
  beaconWorker?.terminate();
  beaconWorker = null;
  beaconFetch.disabled = false;
  if (round === null) return;
  beaconRound = round;
  const times = timesText(roundTime(round));
  $('beacon-round').textContent = String(round);
  $('beacon-beijing').textContent = times.beijing;
  $('beacon-local').textContent = times.local;
  $('beacon-url').textContent = `${relays[0].replace(/\/+$/, '')}/${QUICKNET.chainHash}/public/${round}`;
}

const BEACON_HEADINGS: Record<BeaconResult['kind'], readonly [string, string]> = {
  matches: ['ok', '随机值相符'],
  differs: ['bad', '随机值不符'],
  'bad-signature': ['bad', '签名无效'],
  'wrong-round': ['bad', '轮次不对'],
  malformed: ['unreadable', '不是这一轮的数据'],
};

function checkJson(json: string, relay: string | null) {
  const value = lastRecord?.value ?? '';
  const round = beaconRound;
  beaconWorker?.terminate();
  const worker = new Worker(beaconWorkerUrl);
  beaconWorker = worker;
  show(beaconVerdict, beaconText_, null, '', '正在核对签名…');
  worker.onmessage = (event) => {
    worker.terminate();
    beaconWorker = null;
    beaconFetch.disabled = false;
    const result = event.data.result as BeaconResult;
    const [kind, title] = BEACON_HEADINGS[result.kind];
    show(beaconVerdict, beaconText_, kind, title, beaconText(result) + (relay ? `\n（数据来自 ${relay}）` : ''));
  };
  worker.postMessage({ round, json, value });
}

beaconFetch.addEventListener('click', async () => {
  beaconFetch.disabled = true;
  show(beaconVerdict, beaconText_, null, '', `正在从 drand 的服务器取第 ${beaconRound} 轮…`);
  const round = beaconRound;
  const got = await fetchRound(round, relays, { timeoutMs: relayTimeoutMs });
  if (round !== beaconRound || beacon.hidden) return;
  if ('failures' in got) {
    beaconFetch.disabled = false;
    show(beaconVerdict, beaconText_, 'unreadable', '没有取到',
      `${fetchFailureText(round, got.failures)}\n可以稍后再试，或者在别处取得这一轮的 JSON，粘贴到下面。`);
    return;
  }
  checkJson(got.json, got.relay);
});
$('beacon-check').addEventListener('click', () => {
  checkJson($<HTMLTextAreaElement>('beacon-json').value, null);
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
