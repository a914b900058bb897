#!/usr/bin/python3
"""Checks a floordraw public draw record (floordraw-draw-v1).

Usage: python3 verify_draw.py [RECORD|-]   (no argument or "-": standard input)
Prints "verified" and exits 0; prints each differing field with its claimed and
recomputed values and exits 1; exits 2, naming the line and the reason, when the
record cannot be read. When the source names a drand quicknet round, one more line
says which, and when that round was produced.

It follows docs/public-draw.md ("v1 推导", and "记录的语法" step by step in its
order), so that it stops where every other verifier stops, with the same code. Its
work is bounded by the record's length: it draws no more floors than the record
lists and holds nothing as large as a number written in it.
"""
import bisect
import hashlib
import itertools
import os
import re
import sys
import time
from array import array

HEADER = "floordraw-draw-v1"
KEYS = ("first", "last", "count", "exclude", "source", "value", "winners", "replacements",
        "fingerprint")
LIMIT = 256 * 2**20
# White_Space less the line ends; str.strip() takes others too (U+001C-U+001F, U+0085).
BLANKS = "\t\x0b\x0c \xa0\u1680" + "".join(map(chr, range(0x2000, 0x200B))) + "\u202f\u205f\u3000"
BLANK_RUN = re.compile(f"[{BLANKS}]+")
SKIP = re.compile(f"[{BLANKS}\r\n]*")  # blank lines in one step, not a line at a time
LINE_END = re.compile("[\r\n]")
HEADER_LINE = re.compile(f"(?<![^\r\n])[{BLANKS}]*{HEADER}[{BLANKS}]*(?![^\r\n])")
NUMBER = re.compile("-?(0|[1-9][0-9]*)")  # [0-9] is ASCII only, \d is not
FINGERPRINT = re.compile("[0-9a-fA-F]{64}")
# What a source may not hold: controls, line and paragraph separators, the doc's
# Default_Ignorable list, private use and noncharacters. A value is printable ASCII.
HIDDEN = re.compile("[\0-\x1f\x7f-\x9f\u2028\u2029\xad\u034f\u061c\u115f\u1160\u17b4\u17b5"
                    "\u180b-\u180f\u200b-\u200f\u202a-\u202e\u2060-\u206f\u3164\ufe00-\ufe0f"
                    "\ufeff\uffa0\ufff0-\ufff8\U0001bca0-\U0001bca3\U0001d173-\U0001d17a"
                    "\U000e0000-\U000e0fff\ue000-\uf8ff\U000f0000-\U000ffffd\U00100000-\U0010fffd"
                    "\ufdd0-\ufdef" + "".join(chr(p + 0xfffe) + chr(p + 0xffff)
                                           for p in range(0, 0x110000, 0x10000)) + "]")
CHARACTERS = {"source": (HIDDEN, "source holds {}, a character the audience cannot see or reads "
                                  "another way"),
              "value": (re.compile("[^ -~]"), "value holds {}; a value is printable ASCII words "
                                               "apart by single spaces")}
# Nd as the doc lists it (Unicode 17.0), not as this Python knows it: ten digits from
# each of these, twenty from U+116D0 and fifty from U+1D7CE.
DIGITS = """0030 0660 06F0 07C0 0966 09E6 0A66 0AE6 0B66 0BE6 0C66 0CE6 0D66 0DE6 0E50 0ED0 0F20
1040 1090 17E0 1810 1946 19D0 1A80 1A90 1B50 1BB0 1C40 1C50 A620 A8D0 A900 A9D0 A9F0 AA50 ABF0
FF10 104A0 10D30 10D40 11066 110F0 11136 111D0 112F0 11450 114D0 11650 116C0 116D0 11730 118E0
11950 11BF0 11C50 11D50 11DA0 11DE0 11F50 16130 16A60 16AC0 16B50 16D70 1CCF0 1D7CE 1E140 1E2F0
1E4F0 1E5F1 1E950 1FBF0"""
DIGIT = "[" + "".join(chr(d) + "-" + chr(d + {0x116D0: 19, 0x1D7CE: 49}.get(d, 9))
                      for d in (int(d, 16) for d in DIGITS.split())) + "]"
RUN = f"{DIGIT}(?:[,.'_\uff0c ]?{DIGIT})*"  # digits, and the separators between them
MENTION = re.compile(f"(?<![a-z])round ?({RUN})|第 ?({RUN}) ?轮")
ROUND = re.compile("[1-9][0-9]{0,9}")
ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")


class Unreadable(Exception):
    """Where reading stopped: a code from the doc, the line (or None) and why."""

    def __init__(self, code, line, why):
        super().__init__(why)
        self.code, self.line = code, line


def quote(text):  # short, and what cannot be seen made visible, so a message stays one line
    shown = "".join(c if c.isprintable() else f"\\u{ord(c):04x}" for c in text[:40])
    return f'"{shown}{"…" if len(text) > 40 else ""}"'


def normalized(text):
    """规整: blanks trimmed, each run of them inside made one ASCII space."""
    return BLANK_RUN.sub(" ", text.strip(BLANKS))


def line_ends(text, start, end):  # callers never cut a CR LF in two
    count = text.count
    return count("\n", start, end) + count("\r", start, end) - count("\r\n", start, end)


def lines(text, pos, number):
    """(number, trimmed text) of each non-blank line after pos, which is on line `number`."""
    while (start := SKIP.match(text, pos).end()) < len(text):
        number += line_ends(text, pos, start)
        end = LINE_END.search(text, start)
        pos = end.start() if end else len(text)
        yield number, text[start:pos].rstrip(BLANKS)


def whole(text, what, line):
    """The number a record writes as `text` (one spelling each); else bad-number."""
    # The length first: int() refuses over 4300 digits, and is slow well before that.
    if len(text) <= 11 and NUMBER.fullmatch(text) and text != "-0":
        if -2**31 <= (found := int(text)) < 2**31:
            return found
    raise Unreadable("bad-number", line, f"{what} {quote(text)} is not a number as a record "
                     "writes it")


def items(value, key, line):
    """A list's items, trimmed, left to right; an empty value is an empty list."""
    start = 0
    while value and start <= len(value):
        end = value.find(",", start) % (len(value) + 1)  # -1, not found, is the end
        if not (item := value[start:end].strip(BLANKS)):
            raise Unreadable("empty-item", line, f"{key} has an empty item")
        yield item
        start = end + 1


def exclusion_text(runs):
    return ", ".join(str(a) if a == b else f"{a}..{b}" for a, b in runs)


def exclusions(value, line=None):
    """The excluded runs as (lows, highs), from the announcement's canonical text only."""
    lows, highs, canonical = array("i"), array("i"), True
    for item in items(value, "exclude", line):
        low, dots, high = item.partition("..")
        a, b = whole(low, "exclude item", line), whole(high if dots else low, "exclude item", line)
        canonical &= not (dots and a >= b or lows and a < highs[-1] + 2)
        lows.append(a)
        highs.append(b)
    if not canonical:  # say what the announcement would have written
        merged = []
        for a, b in sorted((min(a, b), max(a, b)) for a, b in zip(lows, highs)):
            if merged and a <= merged[-1][1] + 1:
                merged[-1][1] = max(b, merged[-1][1])
            else:
                merged.append([a, b])
        raise Unreadable("exclude-not-canonical", line, "exclude is not as an announcement "
                         f"writes it, which is {quote(exclusion_text(merged))}")
    return lows, highs


def read(value, key, line):
    """A line's value, checked as soon as the line is read."""
    if key in ("first", "last", "count"):
        if (found := whole(value, key, line)) < 1 and key == "count":
            raise Unreadable("count-below-one", line, "count is below 1")
        return found
    if key == "exclude":
        return exclusions(value, line)
    if key in ("winners", "replacements"):
        return array("i", (whole(item, f"{key} item", line) for item in items(value, key, line)))
    if key == "fingerprint":
        if not FINGERPRINT.fullmatch(value):
            raise Unreadable("bad-fingerprint", line, f"{quote(value)} is not 64 hex digits")
        return value
    if not (text := normalized(value)):  # source and value
        raise Unreadable(f"empty-{key}", line, f"{key} is empty")
    refused, why = CHARACTERS[key]
    if found := refused.search(text):
        raise Unreadable(f"{key}-character", line, why.format(f"U+{ord(found[0]):04X}"))
    return text


def fields(data):
    """{key: (line number, value)} of the nine lines after the header."""
    if len(data) > LIMIT:
        raise Unreadable("too-large", None, f"the record is larger than {LIMIT} bytes")
    try:
        text = data.decode("utf-8").removeprefix("\ufeff")
    except UnicodeDecodeError as error:
        raise Unreadable("not-utf8", None, f"not UTF-8 text (byte {error.start})") from None
    headers = HEADER_LINE.finditer(text)
    if not (header := next(headers, None)):
        raise Unreadable("no-header", None, f"no line reads {HEADER}")
    if second := next(headers, None):
        raise Unreadable("two-headers", 1 + line_ends(text, 0, second.start()),
                         f"a second {HEADER} line; give one record at a time")
    found, rest = {}, lines(text, header.end(), 1 + line_ends(text, 0, header.start()))
    for key in KEYS:
        line, content = next(rest, (None, None))
        if content is None:
            raise Unreadable("ends-early", None, f"the record ends before its {key} line")
        if not content.startswith(key + ":"):
            raise Unreadable("expected-key", line, f"expected the {key} line, not {quote(content)}")
        found[key] = line, read(content[len(key) + 1:].lstrip(BLANKS), key, line)
    return found


def round_named(source):
    """The drand quicknet round a normalized source names, or None: the doc's one strict
    reading, so that no source names one round to the audience and another here."""
    text = source.translate(ASCII_LOWER)
    mentions = list(MENTION.finditer(text)) if "drand quicknet" in text else []
    if len(mentions) != 1:
        return None
    (mention,) = mentions
    after = text[mention.end():mention.end() + 1]
    if mention[1] and after and not (" " <= after <= "~" and not after.isalnum()):
        return None  # "round 5a", "round 5的": a mention, but of no round
    return int(digits) if ROUND.fullmatch(digits := mention[1] or mention[2]) else None


def produced(round_):
    at = 1692803367 + 3 * (round_ - 1)
    utc, beijing = (time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(at + h * 3600)) for h in (0, 8))
    return f"drand quicknet round {round_}: produced {utc} UTC, {beijing} Beijing time\n"


def line(key, value):
    return f"{key}: {value}\n" if str(value) else f"{key}:\n"


def announcement(first, last, count, runs, source):
    return (f"{HEADER}\n" + line("first", first) + line("last", last) + line("count", count)
            + line("exclude", exclusion_text(zip(*runs))) + line("source", source)).encode()


def words(seed):
    for i in itertools.count():
        block = hashlib.sha256(seed + i.to_bytes(8, "big")).digest()
        yield from (int.from_bytes(block[j:j + 8], "big") for j in range(0, 32, 8))


def draw(first, last, runs, announced, value, wanted):
    """The first `wanted` distinct eligible floors in draw order (all of them if fewer)."""
    lows, highs = runs
    skipped = array("q", itertools.accumulate((b - a + 1 for a, b in zip(lows, highs)), initial=0))
    below = array("q", (a - first - s for a, s in zip(lows, skipped)))  # eligible floors below
    n = last - first + 1 - skipped[-1]
    z, drawn = 2**64 - 2**64 % n, {}  # a dict keeps the draw order
    stream = words(hashlib.sha256(announced + line("value", value).encode()).digest())
    while len(drawn) < min(wanted, n):
        if (w := next(stream)) < z:  # the (w mod n)-th eligible floor, past the runs below it
            drawn.setdefault(first + w % n + skipped[bisect.bisect_right(below, w % n)])
    return array("i", drawn)


def listing(floors):
    return ", ".join(map(str, floors))


def check(data):
    """(count, differences as outcome() gives them, round); raises Unreadable."""
    found = fields(data)
    first, last, count, runs, source, value, winners, replacements, fingerprint = (
        found[key][1] for key in KEYS)
    at = {key: line for key, (line, _) in found.items()}
    lows, highs = runs
    n = last - first + 1 - sum(b - a + 1 for a, b in zip(lows, highs))
    eligible = f"{n} eligible floors in {first}..{last} less the excluded ones"
    for code, key, wrong, why in (
            ("first-above-last", "last", first > last, f"first {first} is above last {last}"),
            ("exclude-outside", "exclude", lows and (lows[0] < first or highs[-1] > last),
             f"an excluded floor lies outside {first}..{last}"),
            ("count-above-eligible", "count", count > n, f"count {count} is above the {eligible}"),
            ("replacements-above-eligible", "replacements", count + len(replacements) > n,
             f"count and {len(replacements)} replacements are above the {eligible}")):
        if wrong:
            raise Unreadable(code, at[key], why)
    named = round_named(source)
    announced = announcement(first, last, count, runs, source)
    recomputed = hashlib.sha256(announced).hexdigest()
    differences = [] if fingerprint.lower() == recomputed else [
        ["fingerprint", fingerprint, recomputed]]
    if len(winners) != count:  # not drawn: the work would not be bounded by the record
        return count, differences + [["winners", listing(winners), None]], named
    order = draw(first, last, runs, announced, value, count + len(replacements))
    for key, claimed, drawn in (("winners", winners, order[:count]),
                                ("replacements", replacements, order[count:])):
        if claimed != drawn:
            differences.append([key, listing(claimed), listing(drawn)])
    return count, differences, named


def outcome(data):
    """{"verdict": 0, 1 or 2, "code", "line", "differences": [[key, claimed, recomputed]],
    "round": the drand quicknet round the source names, or None}."""
    try:
        _, differences, round_ = check(data)
    except Unreadable as error:
        return {"verdict": 2, "code": error.code, "line": error.line, "differences": [],
                "round": None}
    return {"verdict": 1 if differences else 0, "code": None, "line": None,
            "differences": differences, "round": round_}


def cut(floors, d):
    """A list as printed: whole up to 20 floors, else 10 of them from 3 before item d."""
    if len(floors) <= 20:
        return ", ".join(floors) or "(none)"
    start = max(0, d - 3)
    return (("…, " if start else "") + ", ".join(floors[start:start + 10])
            + (", …" if start + 10 < len(floors) else "") + f" ({len(floors)} floors)")


def shown(key, claimed, recomputed, count):
    if key == "fingerprint":
        return claimed, recomputed
    a = claimed.split(", ") if claimed else []
    if recomputed is None:
        return cut(a, 0), f"(not drawn: the record lists {len(a)} winners, count is {count})"
    b = recomputed.split(", ") if recomputed else []
    d = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return cut(a, d), cut(b, d)


def fail(message):
    print(f"verify_draw.py: {message}", file=sys.stderr)
    return 2


def main(argv):
    path = argv[1] if len(argv) > 1 else "-"
    try:
        with open(path, "rb") if path != "-" else sys.stdin.buffer as f:
            data = f.read(LIMIT + 1)  # a byte past the limit says enough
        count, differences, round_ = check(data)
    except OSError as error:
        return fail(f"cannot read {path}: {error.strerror}")
    except Unreadable as error:
        where = f", line {error.line}" if error.line else ""
        return fail(f"unreadable record{where} ({error.code}): {error}")
    except MemoryError:
        return fail("out of memory")
    out = "".join(f"different {key}\n  claimed:    {a}\n  recomputed: {b}\n"
                  for key, claimed, recomputed in differences
                  for a, b in [shown(key, claimed, recomputed, count)]) or "verified\n"
    out += produced(round_) if round_ else ""
    try:  # unbuffered, so that a failed write shows here and not at exit
        out = out.encode()
        while out:
            out = out[os.write(sys.stdout.fileno(), out):]
    except OSError as error:
        return fail(f"cannot write the result: {error.strerror}")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
