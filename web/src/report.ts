// A verification's outcome in words: the Chinese report the program's
// windows show, character for character, and the English lines that
// `floordraw verify` prints.
import { roundTime, utcText } from './drand';
import { cut } from './bytes';
import { Difference, FieldKey, Floors, Outcome, SHORTENED_ITEMS, SHOWN_LIST_ITEMS } from './outcome';

// The record's keys as the audience reads them.
const FIELD_NAMES: Record<FieldKey, string> = {
  first: '起始楼层',
  last: '终止楼层',
  count: '抽奖数量',
  exclude: '排除楼层',
  source: '公开随机值的来源',
  value: '公开随机值',
  winners: '中奖楼层',
  replacements: '候补楼层',
  fingerprint: '公告指纹',
};

// "a, b, c" in full up to SHOWN_LIST_ITEMS items; longer, the ten from item
// max(0, d − 3), "…, " before and ", …" after where items are left out.
export function shownList(list: Floors, d: number): string {
  const n = list.length;
  if (n <= SHOWN_LIST_ITEMS) return list.floors.join(', ');
  const from = Math.min(n, Math.max(0, d - 3));
  const to = Math.min(n, from + SHORTENED_ITEMS);
  const floors = list.floors.slice(from - list.from, to - list.from);
  if (list.from > from || floors.length !== to - from) throw new Error(`floors ${from} to ${to} of a list not kept`);
  return (from > 0 ? '…, ' : '') + floors.join(', ') + (to < n ? ', …' : '');
}

function printedList(list: Floors, d: number): string {
  if (list.length === 0) return '(none)';
  const shown = shownList(list, d);
  return list.length > SHOWN_LIST_ITEMS ? `${shown} (${list.length} floors)` : shown;
}

// The two sides of a difference as `floordraw verify` prints them after
// "claimed:" and "recomputed:". `count` is the record's.
export function printed(d: Difference, count: number): [string, string] {
  if (typeof d.claimed === 'string') return [d.claimed, String(d.recomputed)];
  const at = d.at;
  if (d.recomputed === null) {
    return [
      printedList(d.claimed, at),
      `(not drawn: the record lists ${d.claimed.length} winners, count is ${count})`,
    ];
  }
  return [printedList(d.claimed, at), printedList(d.recomputed as Floors, at)];
}

function shownZh(list: Floors, d: number): string {
  if (list.length === 0) return '（无）';
  const shown = shownList(list, d);
  return list.length > SHOWN_LIST_ITEMS ? `${shown}（共 ${list.length} 个楼层）` : shown;
}

function differenceZh(d: Difference, count: number): string {
  let text = `\n${FIELD_NAMES[d.key]}不一致\n  记录中：`;
  if (typeof d.claimed === 'string') return `${text}${d.claimed}\n  复算为：${d.recomputed}`;
  const at = d.at;
  text += `${shownZh(d.claimed, at)}\n  复算为：`;
  if (d.recomputed === null) {
    return `${text}（未抽：记录列出 ${d.claimed.length} 个中奖楼层，抽奖数量是 ${count}）`;
  }
  return text + shownZh(d.recomputed as Floors, at);
}

const NUMBER_CLOSE =
  '”不是记录中数的写法：只用半角数字，负数带“-”，不带“+”和前导零，在 -2147483648 到 2147483647 之间。';
const EXCLUDE_ITEM_CLOSE = '”不是记录中排除楼层的写法：一个楼层，或用“..”连起来的两个楼层，例如 17..19。';

function reason(o: Outcome): string {
  const field = o.field ?? 'first';
  const name = FIELD_NAMES[field];
  const key = `${field}:”（${name}`;
  switch (o.code) {
    case 'too-large':
      return '记录大于 256 MiB，不像抽奖记录。';
    case 'not-utf8':
      return '这个文件不是 UTF-8 文本，不像抽奖记录。';
    case 'no-header':
      return '找不到“floordraw-draw-v1”这一行，不像抽奖记录。';
    case 'two-headers':
      return '又有一行“floordraw-draw-v1”：一次只能验证一份记录。';
    case 'ends-early':
      return `记录在“${key}）这一行之前就结束了。`;
    case 'expected-key':
      return `这里应该是“${key}）这一行。`;
    case 'bad-number': {
      const list = field === 'exclude' || field === 'winners' || field === 'replacements';
      return `${name}${list ? '中的“' : '“'}${o.item}${field === 'exclude' ? EXCLUDE_ITEM_CLOSE : NUMBER_CLOSE}`;
    }
    case 'empty-item':
      return `${name}中有一项是空的：两个逗号之间没有内容，或者结尾多了逗号。`;
    case 'count-below-one':
      return '抽奖数量至少要有 1 个！';
    case 'exclude-not-canonical':
      return `排除楼层不是公告的写法，公告会写成“${cut(o.canonical ?? '')}”。`;
    case 'empty-source':
      return '没有写明公开随机值的来源。';
    case 'source-character':
      return `公开随机值的来源中有字符 ${o.item}：它看不见，或者读起来和看上去不一样。`;
    case 'empty-value':
      return '没有写出公开随机值。';
    case 'value-character':
      return `公开随机值中有字符 ${o.item}：值只能是用空格隔开的 ASCII 字母、数字和符号。`;
    case 'bad-fingerprint':
      return '公告指纹应该正好是 64 位十六进制数字。';
    case 'first-above-last':
      return '起始楼层不能大于终止楼层！';
    case 'exclude-outside':
      return `排除楼层中的“${o.item}”不在起止楼层之间！`;
    case 'count-above-eligible':
      return `抽奖数量多于可抽的楼层数（${o.eligible} 个），不能抽奖！`;
    case 'replacements-above-eligible':
      return `抽奖数量与候补数量之和多于可抽的楼层数（${o.eligible} 个），不能抽奖！`;
    case null:
      return '';
  }
}

// The round the source names and when it came, to hold against the
// thread's closing time.
function roundZh(round: number): string {
  const time = roundTime(round);
  return `随机值来源是 drand quicknet 第 ${round} 轮，北京时间 ${utcText(time + 8 * 3600)}（UTC ${utcText(time)}）产生。`;
}

// Verified; each field that differs with the record's value and the
// recomputed one, long lists shortened; or why the record cannot be read and
// on which line; then the drand round the source names. What the program's
// windows say, to the character.
export function reportText(o: Outcome): string {
  if (o.verdict === 2) return `记录无法读取：${o.line !== null ? `第 ${o.line} 行：` : ''}${reason(o)}`;
  let text = '记录已通过验证：中奖楼层、候补楼层和公告指纹都与复算结果一致。';
  if (o.verdict === 1) {
    text = '记录未通过验证：';
    for (const d of o.differences) text += differenceZh(d, o.count ?? 0);
  }
  return o.round === null ? text : `${text}\n${roundZh(o.round)}`;
}

// Why a verification stopped short, after "验证没有完成：". A browser that
// will not give the memory asked for throws a RangeError.
export function failureText(error: unknown): string {
  const message = error instanceof Error ? error.message : String(error);
  if (error instanceof RangeError && /alloc|memory|invalid (typed )?array length|string length/i.test(message)) {
    return '浏览器给不出验证需要的内存。可以换一台内存更多的设备，或者用电脑上的 floordraw 或 verify_draw.py 核对。';
  }
  return `验证程序出错了（${message}）。`;
}
