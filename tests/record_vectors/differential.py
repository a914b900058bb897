#!/usr/bin/python3
"""Holds tools/verify_draw.py and another verifier to the same outcome on mangled records.

Usage: differential.py [--seed N] [--cases N] [--oracle COMMAND]... [--reports COMMAND COMMAND]
       differential.py --serve

Valid records of varied parameters are drawn by verify_draw's own derivation, then
mangled at random the ways forums and hand edits mangle them (blanks of every kind and
characters that only look blank, line ends, digits, items, keys, truncation at any byte,
huge numbers, lines repeated or dropped, case, byte order marks, bytes that are not
UTF-8, text around the record), and the ways a cheating host would (unseen, format and
look-alike characters in the source and the value, the value's letter case, the drand
round the source names written with separators, other scripts' digits, a second
mention). All of them go in one batch to the oracle, which reads each as its length in
ASCII decimal, a line end and the bytes, and answers each with a line of JSON;
verify_draw.outcome() reads each here. Verdict, code, line, the differences and the
round the source names must be the same, for every oracle given (a command line, split
as a shell would). Without --oracle and --reports the other side is this script's
--serve, verify_draw in a process of its own, which checks the harness and the protocol
only.
--reports runs two oracles with --report on the same batch and the records of
cases.tsv, each answering a record with {"report": "..."}, the Chinese report of its
windows, and holds them to the same text.
"""
import argparse
import json
import random
import re
import shlex
import sys
import time
import pathlib
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools"))
sys.path.insert(0, str(HERE))
import verify_draw as v  # noqa: E402
import make_vectors  # noqa: E402

BLANKS = list(v.BLANKS)
NOT_BLANKS = ["\u200b", "\u0085", "\u2028", "\u2029", "\x1c", "\x1d", "\x1e", "\x1f", "\ufeff",
              "\u180e", "\u2060", "\x00", "\x7f", "\u00ad", "\ufffe", "\uffff", "\U0010ffff",
              "\U0001f600", "\ud7ff", "\ue000", "\u0660", "\uff10", "\uff0c", "\u00b2"]
# Sources naming a round or nearly: the round rule's table and the levers' records.
ROUND_RULE = [json.loads(line.split("\t")[0]) for line in (make_vectors.DATA / "rounds.tsv")
              .read_text("utf-8").split("\n") if line and not line.startswith("#")]
SOURCES = ["drand quicknet 第 1234567 轮", "2026年12月20日 福彩3D 开奖号码", "block 930000",
           "来源: 某, 某", "#1", make_vectors.PICKED, make_vectors.COMBINED,
           "drand quicknet round 1,000", "drand quicknet 第 1 000 轮的 randomness"] + ROUND_RULE
RANDOMNESS = list(make_vectors.QUICKNET.values())
VALUES = ["5 1 8", "0xd24fd73f", "02 07 13 21 28 33 + 09", "a: b, c", "3444.43", "~!"]
VALUES += RANDOMNESS + [r.upper() for r in RANDOMNESS[:2]] + ["5 1 8 " + r for r in RANDOMNESS[:2]]
# Characters a host could slip into a source or a value: unseen, format, private use,
# noncharacters, controls, and letters and digits that look like ASCII ones; and a few
# that a source may hold.
SLIPPED = ["\u200b", "\u2060", "\ufeff", "\u00ad", "\u200e", "\u202e", "\u034f", "\u061c",
           "\u115f", "\u17b4", "\u180e", "\u3164", "\ufe0f", "\uffa0", "\ufff0", "\U0001bca0",
           "\U0001d173", "\U000e0001", "\U000e0fff", "\ue000", "\U000f0000", "\U0010fffd",
           "\ufdd0", "\ufffe", "\U0001ffff", "\x01", "\x7f", "\x9f", "\u2028", "\u0085",
           "\u0430", "\u03bf", "\uff41", "\uff10", "\u0660", "\u00e9", "\u2010", "\u3165",
           "\u212a", "\U0001d7ce"]
# Zeros of other scripts' digits (a digit d is zero + d), and the separators of digit groups.
ZEROS = ["\uff10", "\u0660", "\u06f0", "\u0966", "\u09e6", "\u0e50", "\U0001d7ce",
         "\U0001e5f1", "\U000116d0"]
SEPARATORS = [",", ".", "'", "_", "\uff0c", " "]
BAD_BYTES = [b"\x80", b"\xbf", b"\xc0\xaf", b"\xc1\xbf", b"\xe0\x80\xaf", b"\xed\xa0\x80",
             b"\xed\xbf\xbf", b"\xf4\x90\x80\x80", b"\xf5", b"\xff", b"\xfe", b"\xe4\xb8",
             b"\xf0\x9f\x98"]


def base(rng):
    """A valid record, drawn with parameters of every size."""
    shape = rng.random()
    if shape < 0.1:  # at the ends of the 32 bits
        first = rng.choice([-2**31, 2**31 - 1 - rng.randrange(40)])
        last = min(2**31 - 1, first + rng.randrange(40))
    elif shape < 0.2:  # ranges too large to list
        first = rng.randrange(-2**31, 0)
        last = rng.randrange(max(first, 0), 2**31)
    else:
        first = rng.randrange(-30, 30)
        last = first + rng.randrange(0, 40)
    runs, floor = [], first
    while rng.random() < 0.7 and last - first < 10**6:
        a = floor + rng.randrange(0, 6)
        b = a + rng.choice([0, 0, 1, rng.randrange(5)])
        if b >= last:
            break
        runs.append((a, b))
        floor = b + 2
    exclude = v.exclusion_text(runs)
    n = last - first + 1 - sum(b - a + 1 for a, b in runs)
    most = 30 if rng.random() < 0.1 else 6  # now and then lists longer than shown whole
    count = rng.randrange(1, min(n, most) + 1)
    spare = rng.randrange(0, min(n - count, most) + 1)
    return make_vectors.record(first, last, count, exclude, rng.choice(SOURCES),
                               rng.choice(VALUES), spare)


def spot(rng, text):
    return rng.randrange(len(text) + 1)


def put(rng, text, what):
    at = spot(rng, text)
    return text[:at] + what + text[at:]


def line_spot(rng, text, where):
    """A place in the text: the start or end of a line, beside a colon or a comma."""
    marks = {"start": "\n", "end": "\n", "colon": ":", "comma": ","}[where]
    found = [i for i, c in enumerate(text) if c == marks] or [0]
    at = rng.choice(found)
    return at + 1 if where == "start" else at if where != "comma" else at + rng.choice([0, 1])


def blank(rng, text):
    b = rng.choice(BLANKS) * rng.choice([1, 1, 2, 3])
    where = rng.choice(["start", "end", "colon", "comma", "any"])
    at = spot(rng, text) if where == "any" else line_spot(rng, text, where)
    return text[:at] + b + text[at:]


def not_blank(rng, text):
    return put(rng, text, rng.choice(NOT_BLANKS))


def line_ends(rng, text):
    end = rng.choice(["\r\n", "\r", "\n\r", "\r\r\n", "\n\n", "\u2028", "\u2029", "\x0b", "\x0c",
                      "\u0085"])
    if rng.random() < 0.5:
        return text.replace("\n", end)
    parts = text.split("\n")
    return "".join(p + (rng.choice(["\r\n", "\r", "\n", end]) if i < len(parts) - 1 else "")
                   for i, p in enumerate(parts))


def split_or_join(rng, text):
    if rng.random() < 0.5:
        return put(rng, text, rng.choice(["\n", "\r", "\r\n"]))
    ends = [i for i, c in enumerate(text) if c in "\r\n"] or [0]
    at = rng.choice(ends)
    return text[:at] + text[at + 1:]


def digits(rng, text):
    found = [i for i, c in enumerate(text) if c.isdigit()]
    if not found:
        return text
    at = rng.choice(found)
    change = rng.choice(["digit", "drop", "double", "minus", "plus", "zero", "wide"])
    new = {"digit": str(rng.randrange(10)), "drop": "", "double": text[at] * 2,
           "minus": "-" + text[at], "plus": "+" + text[at], "zero": "0" + text[at],
           "wide": chr(0xFF10 + int(text[at])) if text[at] in "0123456789" else text[at]}[change]
    return text[:at] + new + text[at + 1:]


def items(rng, text):
    lines = text.split("\n")
    at = rng.randrange(len(lines))
    key, colon, value = lines[at].partition(":")
    parts = value.split(",")
    change = rng.choice(["swap", "drop", "repeat", "empty", "reverse", "dots"])
    if change == "swap" and len(parts) > 1:
        i, j = rng.sample(range(len(parts)), 2)
        parts[i], parts[j] = parts[j], parts[i]
    elif change == "drop" and parts:
        parts.pop(rng.randrange(len(parts)))
    elif change == "repeat" and parts:
        parts.insert(rng.randrange(len(parts) + 1), rng.choice(parts))
    elif change == "empty":
        parts.insert(rng.randrange(len(parts) + 1), rng.choice(["", " "]))
    elif change == "reverse":
        parts.reverse()
    elif change == "dots":  # a run split, joined or turned round
        i = rng.randrange(len(parts))
        a, dots, b = parts[i].strip().partition("..")
        parts[i] = " " + rng.choice([f"{b}..{a}", f"{a}..{a}", f"{a}, {b}", f"{a}...{b}",
                                     f"{a} .. {b}", f"{a}~{b}"] if dots else [f"{a}..{a}"])
    lines[at] = key + colon + ",".join(parts)
    return "\n".join(lines)


def keys(rng, text):
    lines = text.split("\n")
    at = rng.randrange(len(lines))
    key, colon, value = lines[at].partition(":")
    change = rng.choice(["upper", "capital", "space", "nocolon", "wide", "rename", "swap"])
    if change == "swap":
        j = rng.randrange(len(lines))
        lines[at], lines[j] = lines[j], lines[at]
        return "\n".join(lines)
    key = {"upper": key.upper(), "capital": key[:1].upper() + key[1:], "space": key + " ",
           "rename": rng.choice(v.KEYS + ("note", "winner", ""))}.get(change, key)
    colon = {"nocolon": "", "wide": "："}.get(change, colon)
    lines[at] = key + colon + value
    return "\n".join(lines)


def numbers(rng, text):
    huge = rng.choice(["2147483648", "-2147483649", "2147483647", "-2147483648", "4294967296",
                       "9" * rng.randrange(11, 40), "1" + "0" * rng.randrange(10, 5000), "-0",
                       "0", "00", "1e3", "0x10"])
    lines = text.split("\n")
    at = rng.randrange(len(lines))
    key, colon, value = lines[at].partition(":")
    parts = value.split(",")
    parts[rng.randrange(len(parts))] = " " + huge
    lines[at] = key + colon + ",".join(parts)
    return "\n".join(lines)


def whole_lines(rng, text):
    lines = text.split("\n")
    at = rng.randrange(len(lines))
    change = rng.choice(["drop", "repeat", "blank", "header"])
    lines[at:at + 1] = {"drop": [], "repeat": [lines[at]] * 2,
                        "blank": [lines[at], rng.choice(["", " ", "\u3000\t"])],
                        "header": [lines[at], v.HEADER]}[change]
    return "\n".join(lines)


def case(rng, text):
    lines = text.split("\n")
    at = rng.randrange(len(lines))
    key, colon, value = lines[at].rpartition(":") if rng.random() < 0.5 else ("", "", lines[at])
    lines[at] = key + colon + rng.choice([str.upper, str.lower, str.swapcase])(value)
    return "\n".join(lines)


def exclusion_forms(rng, text):
    """The exclusions written another way: the same floors, or nearly, not canonical."""
    runs = [list(r) for r in zip(*v.exclusions(make_vectors.field(text, "exclude")))]
    if not runs:
        return text
    i = rng.randrange(len(runs))
    a, b = runs[i]
    change = rng.choice(["split", "single", "swap", "overlap", "reverse", "spaced"])
    if change == "split" and b > a:
        runs[i:i + 1] = [[a, a + (b - a) // 2], [a + (b - a) // 2 + 1, b]]
    elif change == "swap" and len(runs) > 1:
        runs[0], runs[-1] = runs[-1], runs[0]
    elif change == "overlap" and i + 1 < len(runs):
        runs[i][1] = runs[i + 1][0]
    elif change in ("single", "reverse"):
        runs[i] = [b, a]
    written = [f"{a}..{b}" if a != b or change == "single" else str(a) for a, b in runs]
    separator = rng.choice([",", " ,", ",\u3000", "\t, "]) if change == "spaced" else ", "
    return make_vectors.edit(text, "exclude", separator.join(written))


def bom(rng, text):
    return "\ufeff" + text if rng.random() < 0.6 else put(rng, text, "\ufeff")


def around(rng, text):
    before = rng.choice(["", "开奖记录如下：\n", "\n\n", "floordraw-draw-v2\n", "a\rb\r\n",
                         "first: 1\n", "  \n\u3000\n"])
    after = rng.choice(["", "\n恭喜！\n", "floordraw-draw-v1\n", "winners: 1\n", "\r", "x"])
    return before + text + after


def sense(rng, text):
    first = int(make_vectors.field(text, "first"))
    change = rng.choice(["first", "last", "count", "exclude"])
    if change == "first":
        return make_vectors.edit(text, "first", str(min(first + rng.randrange(1, 50), 2**31 - 1)))
    if change == "last":
        return make_vectors.edit(text, "last", str(max(first - rng.randrange(0, 3), -2**31)))
    if change == "count":
        count = int(make_vectors.field(text, "count"))
        count += rng.choice([-1, 1, 5, 2**31 - 1 - count])
        return make_vectors.edit(text, "count", str(count))
    outside = rng.choice([str(first - 1), f"{first}..{first + 99}"])
    return make_vectors.edit(text, "exclude", outside)


def free_text(text, key):
    """(start, end) of a source's or value's text after its colon."""
    at = text.find(key + ":")
    if at < 0:
        raise ValueError(key)
    end = text.find("\n", at)
    return at + len(key) + 1, len(text) if end < 0 else end


def slipped(rng, text):
    start, end = free_text(text, rng.choice(["source", "value"]))
    at = rng.randrange(start, end + 1)
    return text[:at] + rng.choice(SLIPPED) * rng.choice([1, 1, 2]) + text[at:]


def value_case(rng, text):
    """Some of the value's letters in the other case, as a host would try them."""
    start, end = free_text(text, "value")
    value = "".join(c.swapcase() if rng.random() < 0.3 else c for c in text[start:end])
    return text[:start] + value + text[end:]


def source_round(rng, text):
    """The round in the source written another way: the forms the round rule reads and
    those it refuses."""
    start, end = free_text(text, "source")
    source = text[start:end]
    digits = [i for i, c in enumerate(source) if c in "0123456789"]
    change = rng.choice(["separator", "separator", "script", "zero", "second", "word", "form",
                         "letter", "long"])
    at = rng.choice(digits) if digits else rng.randrange(len(source) + 1)
    if change == "separator":
        source = source[:at] + rng.choice(SEPARATORS) + source[at:]
    elif change == "script" and digits:
        zero = ord(rng.choice(ZEROS))
        source = source[:at] + chr(zero + int(source[at])) + source[at + 1:]
    elif change == "zero":
        source = re.sub("[0-9]+", lambda m: "0" + m[0], source, count=1)
    elif change == "second":
        n = rng.choice(["5", "1000", "1234567", "34989412"])
        source += rng.choice([f" (round {n})", f"，第 {n} 轮", f" 第{n}轮", f" round {n}a",
                              f" 第 {n} 期", f" around {n}", " round"])
    elif change == "word":
        source = source[:at] + rng.choice(["round", "round ", "第", "第 ", "轮", " 轮", "Round",
                                           "ROUND ", "a", "的"]) + source[at:]
    elif change == "form":
        source = rng.choice([lambda t: re.sub(r"第 ?([0-9]+) ?轮", r"round \1", t),
                             lambda t: re.sub(r"round ?([0-9]+)", r"第 \1 轮", t),
                             lambda t: t.replace("drand quicknet", rng.choice(
                                 ["drand mainnet", "DRAND QuickNet", "drand  quicknet"])),
                             str.upper, str.swapcase])(source)
    elif change == "letter":
        source = source[:at] + rng.choice("a的z_.,") + source[at:]
    elif change == "long":
        source = re.sub("[0-9]+", lambda m: m[0] + "0" * rng.randrange(1, 6), source, count=1)
    return text[:start] + source + text[end:]


STR_MANGLES = [blank, blank, blank, not_blank, not_blank, line_ends, split_or_join, digits,
               digits, items, items, keys, numbers, whole_lines, case, case, bom, around, sense,
               exclusion_forms, exclusion_forms, slipped, slipped, value_case, source_round,
               source_round, source_round]


def truncate(rng, data):
    return data[:rng.randrange(len(data) + 1)]


def bad_bytes(rng, data):
    at = rng.randrange(len(data) + 1)
    return data[:at] + rng.choice(BAD_BYTES) + data[at:]


def mangled(rng, records):
    text = rng.choice(records)
    for _ in range(rng.choice([0, 1, 1, 1, 2, 2, 3])):
        try:
            text = rng.choice(STR_MANGLES)(rng, text)
        except (StopIteration, ValueError, v.Unreadable):  # what it changes is gone already
            pass
    data = text.encode()
    if rng.random() < 0.08:
        data = truncate(rng, data)
    if rng.random() < 0.05:
        data = bad_bytes(rng, data)
    return data


def serve():
    """The oracle's protocol, answered by verify_draw."""
    read, write = sys.stdin.buffer, sys.stdout
    while length := read.readline():
        data = read.read(int(length))
        write.write(json.dumps(v.outcome(data), ensure_ascii=False, separators=(",", ":")) + "\n")
    write.flush()


def shown_record(data):
    return repr(data) if len(data) < 3000 else (
        f"{data[:1500]!r} … {data[-1000:]!r} ({len(data)} bytes)")


def ask(command, batch):
    """Each record's answer from an oracle, parsed; a note in place of those it gave none."""
    done = subprocess.run(command, input=b"".join(b"%d\n%s" % (len(d), d) for d in batch),
                          capture_output=True, timeout=3600)
    # Lines end at "\n" alone: a report may hold U+2028 or U+0085, which splitlines() takes.
    answers = [json.loads(line) for line in done.stdout.split(b"\n")[:-1]]
    missing = {"no answer, exit status": done.returncode, "stderr": done.stderr.decode()[-500:]}
    return answers + [missing] * (len(batch) - len(answers)), done.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cases", type=int, default=20000)
    parser.add_argument("--oracle", action="append", default=[],
                        help="an oracle's command line, repeatable; default: this script's --serve")
    parser.add_argument("--reports", nargs=2, metavar="COMMAND",
                        help="two oracles whose --report answers must be the same")
    parser.add_argument("--serve", action="store_true")
    args = parser.parse_args()
    if args.serve:
        return serve()
    start = time.monotonic()
    rng = random.Random(args.seed)
    records = [base(rng) for _ in range(300)]
    batch = [mangled(rng, records) for _ in range(args.cases)]
    oracles = [shlex.split(o) for o in args.oracle]
    if not oracles and not args.reports:
        oracles = [[sys.executable, __file__, "--serve"]]
    ours = [v.outcome(data) for data in batch]
    tally = [0, 0, 0]
    for o in ours:
        tally[o["verdict"]] += 1
    failed = False
    for oracle in oracles:
        theirs, status = ask(oracle, batch)
        disagreements = 0
        for i, data in enumerate(batch):
            if ours[i] != theirs[i]:
                disagreements += 1
                if disagreements <= 5:
                    print(f"case {i} (seed {args.seed}): the record {shown_record(data)}\n"
                          f"  oracle:        {json.dumps(theirs[i], ensure_ascii=False)}\n"
                          f"  verify_draw.py: {json.dumps(ours[i], ensure_ascii=False)}")
        print(f"{shlex.join(oracle)}: {args.cases} cases (seed {args.seed}): {tally[0]} verified, "
              f"{tally[1]} differ, {tally[2]} unreadable; {disagreements} disagreements; "
              f"{time.monotonic() - start:.1f} s")
        failed |= bool(disagreements or status)
    if args.reports:
        # The table's records too: long lists shortened, every kind of difference.
        table = [p.read_bytes() for p in sorted((HERE.parents[1] / "tests" / "data" /
                                                 "public_draw").glob("*.txt"))]
        reported = batch + table
        (a, a_status), (b, b_status) = (ask(shlex.split(c) + ["--report"], reported)
                                        for c in args.reports)
        differences = 0
        for i, data in enumerate(reported):
            if a[i] != b[i]:
                differences += 1
                if differences <= 5:
                    print(f"case {i} (seed {args.seed}): the record {shown_record(data)}\n"
                          f"  {args.reports[0]}: {json.dumps(a[i], ensure_ascii=False)}\n"
                          f"  {args.reports[1]}: {json.dumps(b[i], ensure_ascii=False)}")
        print(f"reports: {args.cases} cases (seed {args.seed}) and {len(table)} records of "
              f"cases.tsv: {differences} differences; "
              f"{time.monotonic() - start:.1f} s")
        failed |= bool(differences or a_status or b_status)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
