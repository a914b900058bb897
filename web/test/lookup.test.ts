// "Is my floor a winner?": the field read as the record reads a number, and
// each answer in its order, from the lists a verified record keeps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { NOT_A_FLOOR, floorAnswer, floorOf } from '../src/lookup';
import { verify } from '../src/record';

const data = new URL('../../../tests/data/public_draw/', import.meta.url);
const record = (name: string) => readFileSync(new URL(name, data));

test('the field: blanks, an optional final 楼, then a number as a record writes it', () => {
  const cases: [string, number | null][] = [
    ['12', 12],
    ['0', 0],
    ['-5', -5],
    [' 12 ', 12],
    ['12楼', 12],
    ['12 楼', 12],
    ['\u300012\u3000楼\u3000', 12],
    ['\t12\u00a0\u2009楼', 12],
    ['2147483647', 2147483647],
    ['-2147483648', -2147483648],
    ['', null],
    [' ', null],
    ['楼', null],
    ['-0', null],
    ['012', null],
    ['+1', null],
    ['1.0', null],
    ['1e3', null],
    ['1 2', null],
    ['2147483648', null],
    ['-2147483649', null],
    ['12345678901', null],
    ['１２', null],
    ['12楼楼', null],
    ['楼12', null],
    ['第12楼', null],
    ['12层', null],
    ['12\u200b', null],
    ['\u200b12', null],
    ['12\n', null],
  ];
  for (const [text, floor] of cases) assert.equal(floorOf(text), floor, JSON.stringify(text));
});

test('each answer in its order, from a verified record with negative floors, exclusions and a replacement', () => {
  // first -20, last 15, exclude -5..-3, 0; winners 9, -17, 13, 15; replacements 5.
  const o = verify(record('lottery_negative_floors.txt'), undefined, { floors: true });
  assert.equal(o.verdict, 0);
  const cases: [string, string | null][] = [
    ['', null],
    [' \u3000', null],
    ['楼', NOT_A_FLOOR],
    ['x', NOT_A_FLOOR],
    ['-0', NOT_A_FLOOR],
    ['-21', '-21 楼不在 -20–15 之间。'],
    ['16', '16 楼不在 -20–15 之间。'],
    ['2147483647', '2147483647 楼不在 -20–15 之间。'],
    ['-20', '-20 楼未中奖。'],
    ['-6', '-6 楼未中奖。'],
    ['-5', '-5 楼在排除之列。'],
    ['-4', '-4 楼在排除之列。'],
    ['-3 楼', '-3 楼在排除之列。'],
    ['-2', '-2 楼未中奖。'],
    ['0', '0 楼在排除之列。'],
    ['9', '9 楼是第 1 个中奖楼层。'],
    ['-17楼', '-17 楼是第 2 个中奖楼层。'],
    ['15', '15 楼是第 4 个中奖楼层。'],
    ['5', '5 楼是第 1 个候补楼层。'],
    ['1', '1 楼未中奖。'],
  ];
  for (const [text, answer] of cases) assert.equal(floorAnswer(o.floors!, text), answer, JSON.stringify(text));
});

test('the lists kept are the record\'s, in its order; none are kept unless asked, or for a record that did not verify', () => {
  const bytes = record('thousand_winners.txt');
  const o = verify(bytes, undefined, { floors: true });
  const list = (key: string) =>
    new RegExp(`^${key}: (.*)$`, 'm').exec(bytes.toString('utf8'))![1].split(', ').filter((x) => x).map(Number);
  assert.equal(o.verdict, 0);
  assert.deepEqual([...o.floors!.winners], list('winners'));
  assert.deepEqual([...o.floors!.replacements], list('replacements'));
  const w = o.floors!.winners;
  assert.equal(floorAnswer(o.floors!, String(w[w.length - 1])), `${w[w.length - 1]} 楼是第 ${w.length} 个中奖楼层。`);
  assert.equal(verify(bytes).floors, null);
  for (const name of ['tampered_winner_changed.txt', 'tampered_fingerprint_changed.txt', 'unreadable_bad_number.txt']) {
    assert.equal(verify(record(name), undefined, { floors: true }).floors, null, name);
  }
});
