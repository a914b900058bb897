#!/usr/bin/python3
"""Checks a floordraw public draw record (floordraw-draw-v1).

Usage: python3 verify_draw.py [RECORD|-]   (no argument or "-": standard input)
Prints "verified" and exits 0; prints each differing field with its claimed and
recomputed values and exits 1; exits 2 when the record cannot be read.
"""
import hashlib
import re
import sys

HEADER = "floordraw-draw-v1"
KEYS = ("first", "last", "count", "exclude", "source", "value", "winners", "replacements",
        "fingerprint")


def number(text, low=-2**31, high=2**31 - 1):
    # One spelling per number (no "+", no leading zeros), or the fingerprint would depend on it.
    if not re.fullmatch(r"-?(0|[1-9][0-9]*)", text) or not low <= int(text) <= high:
        raise ValueError(f"not a valid number: {text!r}")
    return int(text)


def numbers(text):
    return [number(item) for item in filter(None, map(str.strip, text.split(",")))]


def parse_runs(text):
    """'1, 17..19, 25' (in any order, overlapping) -> merged runs [(1, 1), (17, 19), (25, 25)]."""
    runs = []
    for item in filter(None, map(str.strip, text.split(","))):
        a, dots, b = item.partition("..")
        runs.append((number(a), number(b) if dots else number(a)))
        if runs[-1][0] > runs[-1][1]:
            raise ValueError(f"descending range: {item}")
    merged = []
    for a, b in sorted(runs):
        if merged and a <= merged[-1][1] + 1:
            merged[-1] = (merged[-1][0], max(b, merged[-1][1]))
        else:
            merged.append((a, b))
    return merged


def line(key, value):
    return f"{key}: {value}\n" if str(value) else f"{key}:\n"


def announcement(first, last, count, runs, source):
    exclude = ", ".join(str(a) if a == b else f"{a}..{b}" for a, b in runs)
    return (f"{HEADER}\n" + line("first", first) + line("last", last) + line("count", count)
            + line("exclude", exclude) + line("source", source)).encode()


def words(seed):
    for i in range(2**64):
        block = hashlib.sha256(seed + i.to_bytes(8, "big")).digest()
        yield from (int.from_bytes(block[j:j + 8], "big") for j in range(0, 32, 8))


def draw(first, last, runs, announced, value, wanted):
    """The first `wanted` distinct eligible floors in draw order (all of them if fewer)."""
    runs = [(max(a, first), min(b, last)) for a, b in runs if b >= first and a <= last]
    n = last - first + 1 - sum(b - a + 1 for a, b in runs)
    z, drawn = 2**64 - 2**64 % max(n, 1), {}  # a dict keeps the draw order
    stream = words(hashlib.sha256(announced + line("value", value).encode()).digest())
    while len(drawn) < min(wanted, n):
        w = next(stream)
        if w < z:
            floor = first + w % n
            for a, b in runs:  # step over each excluded run at or below the floor
                if a > floor:
                    break
                floor += b - a + 1
            drawn.setdefault(floor)
    return list(drawn)


def parse_record(text):
    lines = [raw.strip(" \t\r") for raw in text.removeprefix("\ufeff").split("\n")]
    lines = [raw for raw in lines if raw]
    if not lines or lines[0] != HEADER:
        raise ValueError(f"the first line is not {HEADER}")
    fields = {}
    for key, colon, value in (raw.partition(":") for raw in lines[1:]):
        if not colon or key not in KEYS or key in fields:
            raise ValueError(f"unexpected line: {key}{colon}{value}")
        fields[key] = value.strip(" \t")
    if set(fields) != set(KEYS) or not fields["source"] or not fields["value"]:
        raise ValueError("a field is missing, or source or value is empty")
    return fields


def listing(floors):
    return ", ".join(map(str, floors)) or "(none)"


def check(fields):
    """[(key, claimed, recomputed)] for each field that differs: empty when verified."""
    first, last = number(fields["first"]), number(fields["last"])
    count, runs = number(fields["count"], 1, 2**32), parse_runs(fields["exclude"])
    winners, replacements = numbers(fields["winners"]), numbers(fields["replacements"])
    if first > last:
        raise ValueError("first is above last")
    if runs and (runs[0][0] < first or runs[-1][1] > last):
        raise ValueError("an excluded floor lies outside first..last")
    announced = announcement(first, last, count, runs, fields["source"])
    order = draw(first, last, runs, announced, fields["value"], count + len(replacements))
    if len(order) < count:
        raise ValueError(f"count {count} is more than the {len(order)} eligible floors")
    found = [("fingerprint", fields["fingerprint"], hashlib.sha256(announced).hexdigest()),
             ("winners", listing(winners), listing(order[:count])),
             ("replacements", listing(replacements), listing(order[count:]))]
    return [(key, claimed, recomputed) for key, claimed, recomputed in found
            if claimed != recomputed]


def main(argv):
    try:
        path = argv[1] if len(argv) > 1 else "-"
        with (open(path, "rb") if path != "-" else sys.stdin.buffer) as f:
            differing = check(parse_record(f.read().decode("utf-8")))
    except (OSError, ValueError) as error:  # a UnicodeDecodeError is a ValueError too
        print(f"verify_draw.py: cannot read the record: {error}", file=sys.stderr)
        return 2
    print("\n".join(f"different {key}\n  claimed:    {claimed}\n  recomputed: {recomputed}"
                    for key, claimed, recomputed in differing) or "verified")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
