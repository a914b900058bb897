#!/usr/bin/python3
"""Writes the public draw records under tests/data/public_draw/ and their table, cases.tsv.

Usage: make_vectors.py [--check]   (--check: compare with the files there, write nothing)
The records come from tools/verify_draw.py's derivation, which knows nothing of the C++
program, so both verifiers can be held to the same files.
"""
import hashlib
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import verify_draw as v  # noqa: E402

DATA = ROOT / "tests" / "data" / "public_draw"


def hex_value(label):
    # Stands in for a beacon's 64-hex-digit output; fixed so the files never change.
    return hashlib.sha256(label.encode()).hexdigest()


# name: (what it is, (first, last, count, exclude, source, value, replacements))
DRAWS = {
    "drand_exclusions_replacements": (
        "exclusions and replacements, a drand round",
        (1, 200, 3, "1, 17..19, 25", "drand quicknet 第 1234567 轮", hex_value("round 1234567"), 2)),
    "lottery_negative_floors": (
        "negative floors and zero excluded, a daily lottery",
        (-20, 15, 4, "-5..-3, 0", "2026年12月20日 福彩3D 开奖号码", "5 1 8", 1)),
    "full_range": (
        "every 32-bit floor eligible (2^32 of them), a block hash",
        (-2**31, 2**31 - 1, 3, "", "比特币第 930000 个区块的哈希",
         "00000000000000000001" + hex_value("block 930000")[20:], 1)),
    "single_eligible": (
        "one floor left after the exclusions",
        (1, 6, 1, "1..3, 5..6", "drand quicknet 第 1300000 轮", hex_value("round 1300000"), 0)),
    "every_eligible_drawn": (
        "winners and replacements take every eligible floor, so repeats are skipped",
        (1, 8, 3, "4..6", "drand quicknet 第 1234600 轮", hex_value("round 1234600"), 2)),
    "plain": (
        "no exclusions and no replacements, two sources combined",
        (2, 1000, 10, "", "2026年12月20日 福彩3D 开奖号码，接 drand quicknet 第 1234567 轮",
         "5 1 8 " + hex_value("round 1234567"), 0)),
    "window_example": (
        "the record both windows' tests make through their widgets",
        (1, 30, 3, "1, 17..19, 25", "比特币区块 900000 的哈希", "00000000000000000001a2b3c4d5e6f", 2)),
}


def record(first, last, count, exclude, source, value, replacements):
    runs = v.parse_runs(exclude)
    announced = v.announcement(first, last, count, runs, source)
    order = v.draw(first, last, runs, announced, value, count + replacements)
    assert len(order) == count + replacements, "not enough eligible floors"
    return (announced.decode() + v.line("value", value)
            + v.line("winners", ", ".join(map(str, order[:count])))
            + v.line("replacements", ", ".join(map(str, order[count:])))
            + v.line("fingerprint", hashlib.sha256(announced).hexdigest()))


def field(text, key):
    line = next(line for line in text.split("\n") if line.startswith(key + ":"))
    return line[len(key) + 1:].strip()


def edit(text, key, value):
    return text.replace(f"{key}: {field(text, key)}\n", v.line(key, value), 1)


def floors(text, key):
    return [int(x) for x in field(text, key).split(", ") if x]


def edit_floors(text, key, change):
    values = floors(text, key)
    change(values)
    return edit(text, key, ", ".join(map(str, values)))


def undrawn(text):
    """An eligible floor that the record's draw never reaches, however far it goes."""
    runs = v.parse_runs(field(text, "exclude"))
    taken = set(floors(text, "winners") + floors(text, "replacements"))
    return next(f for f in range(int(field(text, "last")), int(field(text, "first")) - 1, -1)
                if f not in taken and not any(a <= f <= b for a, b in runs))


def set_item(index, value):
    def change(values):
        values[index] = value
    return change


def flip(text):
    return text[:-1] + ("0" if text[-1] != "0" else "1")


def swap_first_two(values):
    values[0], values[1] = values[1], values[0]


def damage(text, crlf=False, bom=False, blanks="", around=""):
    lines = [line + blanks for line in text.split("\n")[:-1]]
    text = around + "\n".join(lines) + "\n" + around
    return ("\ufeff" if bom else "") + (text.replace("\n", "\r\n") if crlf else text)


def cases(records):
    """(file, exit status, differing fields, what it is, bytes) for every file."""
    d, lot = records["drand_exclusions_replacements"], records["lottery_negative_floors"]
    for name, text in records.items():
        yield f"{name}.txt", 0, "-", DRAWS[name][0], text.encode()
    every = "fingerprint,winners,replacements"
    tampered = [
        ("winner_changed", "winners", "a winner replaced by a floor never drawn",
         edit_floors(d, "winners", set_item(1, undrawn(d)))),
        ("winner_excluded", "winners", "a winner replaced by an excluded floor",
         edit_floors(lot, "winners", set_item(0, -4))),
        ("winners_swapped", "winners", "the first two winners swapped",
         edit_floors(d, "winners", swap_first_two)),
        ("winner_dropped", "winners", "the last winner left out",
         edit_floors(d, "winners", list.pop)),
        ("count_changed", every, "count lowered, the lists kept", edit(d, "count", "2")),
        ("first_changed", every, "first moved down by one, the lists kept",
         edit(lot, "first", "-21")),
        ("exclude_changed", every, "an exclusion dropped, the lists kept",
         edit(d, "exclude", "1, 17..19")),
        ("source_changed", every, "another drand round named, the lists kept",
         edit(d, "source", "drand quicknet 第 1234568 轮")),
        ("value_changed", "winners,replacements", "one digit of the public value changed",
         edit(d, "value", flip(field(d, "value")))),
        ("fingerprint_changed", "fingerprint", "one digit of the fingerprint changed",
         edit(d, "fingerprint", flip(field(d, "fingerprint")))),
        ("replacement_added", "replacements", "an unreached floor added as a replacement",
         edit_floors(d, "replacements", lambda r: r.append(undrawn(d)))),
        ("replacement_changed", "replacements", "the first replacement changed",
         edit_floors(lot, "replacements", set_item(0, undrawn(lot)))),
        ("crlf_winner_changed", "winners", "forum damage does not hide a changed winner",
         damage(edit_floors(d, "winners", set_item(2, undrawn(d))), crlf=True)),
    ]
    for name, keys, what, text in tampered:
        yield f"tampered_{name}.txt", 1, keys, what, text.encode()
    mangled = [
        ("crlf", "CRLF line ends", damage(d, crlf=True)),
        ("trailing_blanks", "blanks and a tab after every line", damage(lot, blanks="  \t ")),
        ("bom", "a leading byte order mark", damage(records["plain"], bom=True)),
        ("blank_lines", "blank lines before and after",
         damage(records["full_range"], around="\n\n")),
        ("all", "BOM, CRLF, trailing blanks and blank lines together",
         damage(records["single_eligible"], crlf=True, bom=True, blanks=" ", around="\n \n")),
    ]
    for name, what, text in mangled:
        yield f"mangled_{name}.txt", 0, "-", what, text.encode()
    unreadable = [
        ("empty", "an empty file", b""),
        ("truncated", "the fingerprint line cut off", d[:d.index("fingerprint:")].encode()),
        ("gbk", "saved as GBK, not UTF-8", d.encode("gbk")),
        ("other_version", "a format this verifier does not know",
         d.replace(v.HEADER, "floordraw-draw-v2").encode()),
        ("bad_number", "a letter O typed for a zero", edit(d, "last", "2O0").encode()),
        ("leading_zero", "a floor written with a leading zero, which no announcement has",
         edit(d, "first", "0" + field(d, "first")).encode()),
        ("exclusion_outside", "an excluded floor past the last one, which no draw accepts",
         edit(d, "exclude", field(d, "exclude") + ", " + str(int(field(d, "last")) + 1)).encode()),
    ]
    for name, what, data in unreadable:
        yield f"unreadable_{name}.txt", 2, "-", what, data


# Records the program made with its own draw, kept as it wrote them: the
# verifiers must accept what the program publishes.
FROM_THE_PROGRAM = [
    ("exclusions_and_replacements.txt", "exclusions and replacements"),
    ("full_range_twenty.txt", "twenty winners of the full 32-bit range"),
    ("negative_floors.txt", "negative floors"),
    ("single_eligible_floor.txt", "one eligible floor"),
    ("thousand_winners.txt", "a thousand winners"),
]


def files():
    records = {name: record(*draw) for name, (_, draw) in DRAWS.items()}
    table = ["# Public draw records and what a verifier must make of each, one per line:",
             "# file, exit status (0 verified, 1 fields differ, 2 unreadable), the fields that",
             "# differ (- for none) and what the file is; tab-separated. Made by",
             "# tests/public_draw/make_vectors.py."]
    out = {}
    for name, status, keys, what, data in cases(records):
        out[name] = data
        table.append(f"{name}\t{status}\t{keys}\t{what}")
    for name, what in FROM_THE_PROGRAM:
        table.append(f"{name}\t0\t-\t{what}, made by the program's own draw")
    out["cases.tsv"] = ("\n".join(table) + "\n").encode()
    return out


def main(argv):
    stale = []
    for name, data in files().items():
        path = DATA / name
        if "--check" in argv:
            if not path.is_file() or path.read_bytes() != data:
                stale.append(name)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if stale:
        print("differ from what make_vectors.py writes: " + ", ".join(stale), file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
