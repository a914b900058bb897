#!/usr/bin/python3
"""Writes the public draw records under tests/data/public_draw/ and their tables: cases.tsv,
the cheating host's levers (cheating_host.tsv) and the drand round rule's table (rounds.tsv).

Usage: make_vectors.py [--check]   (--check: compare with the files there, write nothing)
The records come from tools/verify_draw.py's derivation, which knows nothing of the C++
program, so both verifiers can be held to the same files. What a verifier must make of
each (the verdict, the code and line, the fields that differ) is written here by hand,
from the grammar in docs/public-draw.md; only the recomputed values come from the
derivation. The records too large to commit are written by check_vectors.py.
"""
import hashlib
import itertools
import json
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
    "range_edges": (
        "the top and the bottom 32-bit floors excluded at the ends of the range",
        (2**31 - 12, 2**31 - 1, 3, "2147483636, 2147483640..2147483641, 2147483647",
         "drand quicknet 第 1234601 轮", hex_value("round 1234601"), 2)),
    "many_replacements": (
        "thirty replacements, more than a list shows whole",
        (1, 100000, 2, "", "drand quicknet 第 1234602 轮", hex_value("round 1234602"), 30)),
}

# The round each source of a readable record names, read by hand from the doc's rule
# (None: no round); every readable record's source must be here.
NAMED = {
    "drand quicknet 第 1234567 轮": 1234567, "drand quicknet 第 1234568 轮": 1234568,
    "drand quicknet 第 1300000 轮": 1300000, "drand quicknet 第 1234600 轮": 1234600,
    "drand quicknet 第 1234601 轮": 1234601, "drand quicknet 第 1234602 轮": 1234602,
    "2026年12月20日 福彩3D 开奖号码，接 drand quicknet 第 1234567 轮": 1234567,
    "drandquicknet 第 1234567 轮": None,
    "2026年12月20日 福彩3D 开奖号码": None, "比特币第 930000 个区块的哈希": None,
    "比特币区块 900000 的哈希": None, "NIST Randomness Beacon v2 pulse 1000000 outputValue": None,
    "上证指数 2025-06-30 收盘点位": None, "福利彩票双色球 2025001 期开奖号码": None,
    "以太坊区块 20000000 的哈希": None,
    # The levers' (below).
    "drand quicknet 第 1000 轮的 randomness": 1000,
    "2026年12月20日 福彩3D 开奖号码，接 drand quicknet 第 1000 轮的 randomness": 1000,
    "drand quicknet round 1,000": None, "drand quicknet 第 1 000 轮的 randomness": None,
    "drand quicknet round 1.000": None, "drand quicknet round 1'000": None,
    "drand quicknet round 1_000": None, "drand quicknet 第 1\uff0c000 轮的 randomness": None,
    "drand quicknet round 1\uff10\uff10\uff10": None,
    "drand quicknet round \u0661\u0660\u0660\u0660": None,
    "drand quicknet 第 \u0967\u0966\u0966\u0966 轮的 randomness": None,
    "drand quicknet 第 1000 轮 (round 1000) 的 randomness": None,
    "drand quicknet 第 1000 轮 (round 2) 的 randomness": None,
}

# Records the program made with its own draw, kept as it wrote them: the
# verifiers must accept what the program publishes.
FROM_THE_PROGRAM = [
    ("exclusions_and_replacements.txt", "exclusions and replacements"),
    ("full_range_twenty.txt", "twenty winners of the full 32-bit range"),
    ("negative_floors.txt", "negative floors"),
    ("single_eligible_floor.txt", "one eligible floor"),
    ("thousand_winners.txt", "a thousand winners"),
]

# The doc's 20 blanks, and characters that look or act like one but are not.
BLANKS = list(v.BLANKS)
NOT_BLANKS = ["\u200b", "\u0085", "\u2028", "\u2029", "\x1c", "\x1f", "\ufeff", "\u180e"]


def derive(first, last, count, exclude, source, value, replacements):
    """(announcement, winners, replacements) as the derivation makes them."""
    runs = v.exclusions(exclude)
    announced = v.announcement(first, last, count, runs, v.normalized(source))
    order = v.draw(first, last, runs, announced, v.normalized(value), count + replacements)
    assert len(order) == count + replacements, "not enough eligible floors"
    return announced, list(order[:count]), list(order[count:])


def record(first, last, count, exclude, source, value, replacements):
    announced, winners, more = derive(first, last, count, exclude, source, value, replacements)
    return (announced.decode() + v.line("value", v.normalized(value))
            + v.line("winners", v.listing(winners)) + v.line("replacements", v.listing(more))
            + v.line("fingerprint", hashlib.sha256(announced).hexdigest()))


def recomputed(params, keys, listed=None, **changes):
    """The detail of a verdict 1: "key=recomputed" as printed, for lists of up to 20."""
    names = ("first", "last", "count", "exclude", "source", "value", "replacements")
    p = dict(zip(names, params)) | changes
    announced, winners, more = derive(**p)
    shown = {"fingerprint": hashlib.sha256(announced).hexdigest(),
             "winners": v.listing(winners) or "(none)", "replacements": v.listing(more) or "(none)"}
    if listed is not None:
        shown["winners"] = f"(not drawn: the record lists {listed} winners, count is {p['count']})"
    assert all(len(shown[k].split(", ")) <= 20 for k in keys.split(","))
    return ";".join(f"{key}={shown[key]}" for key in keys.split(","))


def field(text, key):
    line = next(line for line in text.split("\n") if line.startswith(key + ":"))
    return line[len(key) + 1:].strip()


def edit_line(text, key, change):
    lines = text.split("\n")
    at = next(i for i, line in enumerate(lines) if line.startswith(key + ":"))
    lines[at:at + 1] = change(lines[at])
    return "\n".join(lines)


def edit(text, key, value):
    return edit_line(text, key, lambda line: [v.line(key, value)[:-1]])


def drop(text, key):
    return edit_line(text, key, lambda line: [])


def swap(text, a, b):
    la, lb = f"{a}: {field(text, a)}", f"{b}: {field(text, b)}"
    return text.replace(la, "\0").replace(lb, la).replace("\0", lb)


def floors(text, key):
    return [int(x) for x in field(text, key).split(", ") if x]


def edit_floors(text, key, change):
    values = floors(text, key)
    change(values)
    return edit(text, key, v.listing(values))


def undrawn(text):
    """An eligible floor that the record's draw never reaches, however far it goes."""
    lows, highs = v.exclusions(field(text, "exclude"))
    taken = set(floors(text, "winners") + floors(text, "replacements"))
    return next(f for f in range(int(field(text, "last")), int(field(text, "first")) - 1, -1)
                if f not in taken and not any(a <= f <= b for a, b in zip(lows, highs)))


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


def line_ends(text, *ends):
    """The record's line ends replaced, in turn, by each of `ends`."""
    lines = text.split("\n")[:-1]
    return "".join(line + ends[i % len(ends)] for i, line in enumerate(lines))


def blanked(text, b):
    """Blank b at both ends of every line, around each value and item, doubled inside the
    source and the value, and alone on lines of its own between the fields."""
    out = [b + v.HEADER + b]
    for line in text.split("\n")[1:-1]:
        key, value = line.split(": ", 1) if ": " in line else (line[:-1], "")
        if key in ("source", "value"):
            value = value.replace(" ", b + b)
        elif key in ("exclude", "winners", "replacements"):
            value = (b + "," + b).join(value.split(", "))
        out += [b * 3, b + key + ":" + b + value + b]
    return "\n".join(out) + "\n"


FORUM_BEFORE = ("【开奖】感谢大家参与本次抽奖！\n\n按照抽奖前发布的公告，开奖记录如下，"
                "任何人都可以用 floordraw verify 或 verify_draw.py 核对：\n\n")
FORUM_AFTER = ("\n以上。中奖的朋友请在三天内私信我收货地址。\n——\n"
               "2楼：恭喜！\n3楼：winners: 1, 2, 3 才对吧？\nfirst: 一楼\n")


def cases(records, program):
    """(file, verdict, detail, what it is, bytes) for every file."""
    d, lot, prog = records["drand_exclusions_replacements"], records["lottery_negative_floors"], \
        program["exclusions_and_replacements.txt"]
    D, LOT = DRAWS["drand_exclusions_replacements"][1], DRAWS["lottery_negative_floors"][1]
    for name, text in records.items():
        yield f"{name}.txt", 0, "-", DRAWS[name][0], text
    for name, what in FROM_THE_PROGRAM:
        yield name, 0, "-", what + ", made by the program's own draw", program[name]

    every = "fingerprint,winners,replacements"
    changed = undrawn(d)
    thousand = program["thousand_winners.txt"]
    won = [str(f) for f in floors(thousand, "winners")]
    many = records["many_replacements"]
    spare = [str(f) for f in floors(many, "replacements")]

    def around(items, at, total):  # a long list as printed: 10 items from 3 before the change
        start = max(0, at - 3)
        return (("…, " if start else "") + ", ".join(items[start:start + 10])
                + (", …" if start + 10 < total else "") + f" ({total} floors)")

    def changed_at(items, at, value):
        return items[:at] + [value] + items[at + 1:]

    tampered = [
        ("winner_changed", recomputed(D, "winners"), "a winner replaced by a floor never drawn",
         edit_floors(d, "winners", set_item(1, changed))),
        ("winner_excluded", recomputed(LOT, "winners"), "a winner replaced by an excluded floor",
         edit_floors(lot, "winners", set_item(0, -4))),
        ("winners_swapped", recomputed(D, "winners"), "the first two winners swapped",
         edit_floors(d, "winners", swap_first_two)),
        ("winner_repeated", recomputed(D, "winners"), "the first winner written twice",
         edit_floors(d, "winners", lambda w: w.__setitem__(1, w[0]))),
        ("winner_dropped", recomputed(D, "winners", listed=2),
         "the last winner left out: not drawn", edit_floors(d, "winners", list.pop)),
        ("winner_added", recomputed(D, "winners", listed=4), "a fourth winner added: not drawn",
         edit_floors(d, "winners", lambda w: w.append(changed))),
        ("winners_emptied", recomputed(D, "winners", listed=0), "the winners line left empty",
         edit(d, "winners", "")),
        ("count_changed", recomputed(D, "fingerprint,winners", listed=3, count=2),
         "count lowered, the lists kept", edit(d, "count", "2")),
        ("first_changed", recomputed(LOT, every, first=-21),
         "first moved down by one, the lists kept", edit(lot, "first", "-21")),
        ("exclude_changed", recomputed(D, every, exclude="1, 17..19"),
         "an exclusion dropped, the lists kept", edit(d, "exclude", "1, 17..19")),
        ("source_changed", recomputed(D, every, source="drand quicknet 第 1234568 轮"),
         "another drand round named, the lists kept",
         edit(d, "source", "drand quicknet 第 1234568 轮")),
        ("source_space_removed", recomputed(D, every, source="drandquicknet 第 1234567 轮"),
         "a space taken out of the source is a change, unlike a run of blanks",
         edit(d, "source", "drandquicknet 第 1234567 轮")),
        ("value_changed", recomputed(D, "winners,replacements", value=flip(field(d, "value"))),
         "one digit of the public value changed", edit(d, "value", flip(field(d, "value")))),
        ("value_space_removed", recomputed(LOT, "winners,replacements", value="5 18"),
         "a space taken out of the value", edit(lot, "value", "5 18")),
        ("fingerprint_changed", recomputed(D, "fingerprint"),
         "one digit of the fingerprint changed",
         edit(d, "fingerprint", flip(field(d, "fingerprint")))),
        ("fingerprint_upper_changed", recomputed(D, "fingerprint"),
         "the fingerprint in upper case with one digit changed",
         edit(d, "fingerprint", flip(field(d, "fingerprint")).upper())),
        ("replacement_added", recomputed(D, "replacements", replacements=3),
         "an unreached floor added as a replacement",
         edit_floors(d, "replacements", lambda r: r.append(changed))),
        ("replacement_changed", recomputed(LOT, "replacements"), "the first replacement changed",
         edit_floors(lot, "replacements", set_item(0, undrawn(lot)))),
        ("crlf_winner_changed", recomputed(D, "winners"),
         "forum damage does not hide a changed winner",
         damage(edit_floors(d, "winners", set_item(2, changed)), crlf=True)),
        ("nbsp_winner_changed", recomputed(D, "winners"),
         "no-break spaces at every line's end do not hide a changed winner",
         damage(edit_floors(d, "winners", set_item(0, changed)), blanks="\u00a0")),
        ("thousand_middle", "winners=" + around(won, 500, 1000),
         "one of a thousand winners changed: ten of them shown around it",
         edit(thousand, "winners", ", ".join(changed_at(won, 500, "500")))),
        ("thousand_first", "winners=" + around(won, 0, 1000),
         "the first of a thousand winners changed", edit(thousand, "winners",
                                                         ", ".join(changed_at(won, 0, "500")))),
        ("thousand_last", "winners=" + around(won, 999, 1000),
         "the last of a thousand winners changed", edit(thousand, "winners",
                                                        ", ".join(changed_at(won, 999, "500")))),
        ("thousand_dropped",
         "winners=(not drawn: the record lists 999 winners, count is 1000)",
         "one of a thousand winners left out: not drawn",
         edit(thousand, "winners", ", ".join(won[:-1]))),
        ("replacement_25_changed", "replacements=" + around(spare, 25, 30),
         "the 26th of thirty replacements changed",
         edit(many, "replacements", ", ".join(changed_at(spare, 25, "1")))),
    ]
    assert "500" not in won and "1" not in spare
    for name, detail, what, text in tampered:
        yield f"tampered_{name}.txt", 1, detail, what, text

    verified = [
        ("mangled_crlf", "CRLF line ends", damage(d, crlf=True)),
        ("mangled_trailing_blanks", "blanks and a tab after every line",
         damage(lot, blanks="  \t ")),
        ("mangled_bom", "a leading byte order mark", damage(records["plain"], bom=True)),
        ("mangled_blank_lines", "blank lines before and after",
         damage(records["full_range"], around="\n\n")),
        ("mangled_all", "BOM, CRLF, trailing blanks and blank lines together",
         damage(records["single_eligible"], crlf=True, bom=True, blanks=" ", around="\n \n")),
        ("line_cr", "CR line ends, as old Macs wrote", line_ends(d, "\r")),
        ("line_mixed", "CR LF, LF and CR line ends in turn", line_ends(lot, "\r\n", "\n", "\r")),
        ("line_no_final_end", "no line end after the fingerprint", d[:-1]),
        ("around_forum_post", "a whole forum post pasted: text before the header and after "
         "the fingerprint, some of it looking like fields", FORUM_BEFORE + d + FORUM_AFTER),
        ("around_indented_post", "every line indented by two ideographic spaces in a post",
         FORUM_BEFORE + "".join("\u3000\u3000" + line + "\n" for line in lot.split("\n")[:-1])
         + FORUM_AFTER),
        ("around_bom_then_post", "a byte order mark, then a post around the record",
         "\ufeff" + FORUM_BEFORE + d + FORUM_AFTER),
        ("around_blank_lines_between", "empty and blank-only lines between every two fields",
         "\n\n".join(d.split("\n")).replace("\n\n", "\n\t\u3000\n", 4)),
        ("key_no_space_after_colon", "no space after any colon, none around the items",
         d.replace(": ", ":").replace(", ", ",")),
        ("exclude_spaced_canonical", "the canonical exclusions with other blanks around "
         "the commas", edit(d, "exclude", "1 ,17..19,\u3000\t25")),
        ("exclude_blank_only_is_empty", "an exclude of blanks only is the empty list",
         edit(records["plain"], "exclude", "\u3000\t")),
        ("source_double_space", "a double space inside the source",
         edit(d, "source", "drand  quicknet 第 1234567 轮")),
        ("source_nbsp", "no-break spaces for the spaces of the source, as rich-text editors write",
         edit(d, "source", "drand\u00a0quicknet\u00a0第\u00a01234567\u00a0轮")),
        ("source_blank_run", "a run of mixed blanks inside the source",
         edit(d, "source", "drand\u00a0 \u3000quicknet 第\t1234567 轮")),
        ("value_blank_run", "runs of blanks inside the value", edit(lot, "value", "5  1\u3000 8")),
        ("fingerprint_upper_case", "the fingerprint in upper case",
         edit(d, "fingerprint", field(d, "fingerprint").upper())),
        ("fingerprint_mixed_case", "the fingerprint in mixed case",
         edit(lot, "fingerprint", field(lot, "fingerprint")[:32].upper()
              + field(lot, "fingerprint")[32:])),
        ("program_nbsp_line_ends", "the program's record with a no-break space at each line's end",
         damage(prog, blanks="\u00a0")),
        ("program_ideographic_line_ends", "the program's record with an ideographic space at "
         "each line's end", damage(prog, blanks="\u3000")),
        ("replacements_emptied", "the replacements line emptied: as many are recomputed as "
         "the record lists, none", edit(d, "replacements", "")),
        ("program_fingerprint_upper", "the program's record with its fingerprint in upper case",
         edit(prog, "fingerprint", field(prog, "fingerprint").upper())),
    ]
    for b in BLANKS:
        verified.append((f"blank_u{ord(b):04x}", f"U+{ord(b):04X} at both ends of every line, "
                         "around values and items, doubled inside source and value, and on "
                         "lines of its own", blanked(lot, b)))
    for name, what, text in verified:
        yield f"{name}.txt", 0, "-", what, text

    def winners_of(text, value):
        return edit(text, "winners", value)

    unreadable = [
        # bytes
        ("unreadable_gbk", "not-utf8", "saved as GBK, not UTF-8", d.encode("gbk")),
        ("utf8_utf16", "not-utf8", "saved as UTF-16 with its byte order mark",
         d.encode("utf-16")),
        ("utf8_latin1", "not-utf8", "a Latin-1 byte in the source",
         edit(d, "source", "drand quicknet \x00").encode().replace(b"\x00", b"\xe9")),
        ("utf8_overlong", "not-utf8", "an overlong two-byte space in the source",
         d.encode().replace(b"drand quicknet", b"drand\xc0\xa0quicknet")),
        ("utf8_overlong_three", "not-utf8", "an overlong three-byte slash in the value",
         d.encode().replace(b"value: ", b"value: \xe0\x80\xaf")),
        ("utf8_surrogate", "not-utf8", "a UTF-16 surrogate encoded as UTF-8 in the source",
         d.encode().replace(b"drand quicknet", b"drand\xed\xa0\x80quicknet")),
        ("utf8_above_max", "not-utf8", "a code point above U+10FFFF in the source",
         d.encode().replace(b"drand quicknet", b"drand\xf4\x90\x80\x80quicknet")),
        ("utf8_lone_continuation", "not-utf8", "a lone continuation byte in the winners",
         d.encode().replace(b"winners: ", b"winners: \x80")),
        ("utf8_cut_sequence", "not-utf8", "a three-byte character cut to two, then the line end",
         d.encode().replace("轮\n".encode(), "轮".encode()[:2] + b"\n")),
        ("utf8_before_header", "not-utf8", "a stray byte in the post before the header",
         (FORUM_BEFORE + d).encode().replace("【".encode(), b"\xa1\xbe")),
        ("utf8_after_fingerprint", "not-utf8", "a stray byte in the post after the fingerprint",
         (d + FORUM_AFTER).encode().replace("恭".encode(), b"\xb9")),
        ("bom_twice", "no-header", "two byte order marks: the second is a character of line 1",
         ("\ufeff\ufeff" + d).encode()),
        ("bom_on_a_later_line", "expected-key@2", "a byte order mark opening the first line",
         d.replace("first:", "\ufefffirst:").encode()),
        # where the record is
        ("unreadable_empty", "no-header", "an empty file", b""),
        ("unreadable_other_version", "no-header", "a format this verifier does not know",
         d.replace(v.HEADER, "floordraw-draw-v2").encode()),
        ("around_only_blanks", "no-header", "blank lines only", " \n\u3000\r\n\t".encode()),
        ("around_no_header", "no-header", "the header line left out",
         d.replace(v.HEADER + "\n", "").encode()),
        ("around_header_capital", "no-header", "the header with a capital F",
         d.replace(v.HEADER, "Floordraw-draw-v1").encode()),
        ("around_header_with_text", "no-header", "the header sharing its line with other text",
         d.replace(v.HEADER, "记录：" + v.HEADER).encode()),
        ("around_header_zwsp", "no-header", "a zero width space after the header",
         d.replace(v.HEADER, v.HEADER + "\u200b").encode()),
        ("around_quoted", "no-header", "every line quoted with \"> \" by a forum",
         "".join("> " + line + "\n" for line in d.split("\n")[:-1]).encode()),
        ("around_two_headers", "two-headers@9", "the announcement pasted above the record",
         (d[:d.index("value:")] + "fingerprint: " + field(d, "fingerprint") + "\n\n" + d).encode()),
        ("around_header_after_fingerprint", "two-headers@11",
         "a second header after the fingerprint line", (d + v.HEADER + "\n").encode()),
        ("around_two_records", "two-headers@12", "two records, one after the other",
         (d + "\n" + lot).encode()),
        # lines
        ("line_u2028_not_a_line_end", "bad-number@4", "U+2028 in place of a line end joins "
         "count and exclude", d.replace("count: 3\n", "count: 3\u2028").encode()),
        ("line_u0085_not_a_line_end", "source-character@6", "U+0085 in place of a line end: "
         "the value line is part of the source, which may not hold a U+0085",
         d.replace("轮\n", "轮\u0085").encode()),
        ("line_vt_not_a_line_end", "bad-number@4", "a vertical tab in place of a line end is "
         "a blank inside count's value", d.replace("count: 3\n", "count: 3\x0b").encode()),
        ("line_ff_not_a_line_end", "bad-number@3", "a form feed in place of a line end",
         d.replace("last: 200\n", "last: 200\x0c").encode()),
        ("line_cr_numbering", "bad-number@8", "CR line ends, a letter in the winners",
         line_ends(winners_of(d, "64, 6x, 48"), "\r").encode()),
        ("line_crlf_numbering", "bad-fingerprint@10", "CR LF line ends counting once each",
         line_ends(edit(d, "fingerprint", "x"), "\r\n").encode()),
        ("line_lfcr_numbering", "bad-number@15", "LF CR line ends count twice each",
         line_ends(winners_of(d, "64, 6x, 48"), "\n\r").encode()),
        # keys
        ("key_upper_case", "expected-key@2", "First with a capital letter",
         d.replace("first:", "First:").encode()),
        ("key_all_upper", "expected-key@8", "WINNERS in capitals",
         d.replace("winners:", "WINNERS:").encode()),
        ("key_missing", "expected-key@4", "the count line left out", drop(d, "count").encode()),
        ("key_missing_replacements", "expected-key@9", "the replacements line left out",
         drop(d, "replacements").encode()),
        ("key_repeated", "expected-key@3", "the first line written twice",
         edit_line(d, "first", lambda line: [line, line]).encode()),
        ("key_repeated_winners", "expected-key@9", "the winners line written twice",
         edit_line(d, "winners", lambda line: [line, line]).encode()),
        ("key_out_of_order", "expected-key@2", "last before first",
         swap(d, "first", "last").encode()),
        ("key_value_before_source", "expected-key@6", "value before source",
         swap(d, "source", "value").encode()),
        ("key_space_before_colon", "expected-key@3", "a space between the key and its colon",
         d.replace("last:", "last :").encode()),
        ("key_nbsp_before_colon", "expected-key@3", "a no-break space between key and colon",
         d.replace("last:", "last\u00a0:").encode()),
        ("key_full_width_colon", "expected-key@2", "a full-width colon",
         d.replace("first: ", "first：").encode()),
        ("key_no_colon", "expected-key@2", "no colon after the key",
         d.replace("first:", "first").encode()),
        ("key_longer", "expected-key@2", "a longer word that starts with the key",
         d.replace("first:", "firstfloor:").encode()),
        ("key_unknown_line", "expected-key@5", "an unknown line after count",
         edit_line(d, "count", lambda line: [line, "note: 祝大家好运"]).encode()),
        ("key_text_between", "expected-key@8", "a remark between the value and the winners",
         edit_line(d, "value", lambda line: [line, "（以下是开奖结果）"]).encode()),
        ("key_fingerprint_capital", "expected-key@10", "Fingerprint with a capital letter",
         d.replace("fingerprint:", "Fingerprint:").encode()),
        ("key_double_colon", "bad-number@2", "a second colon is part of the value",
         d.replace("first:", "first::").encode()),
        # numbers
        ("program_winner_plus", "bad-number@8", "the program's record with a + before a winner",
         winners_of(prog, "+" + field(prog, "winners")).encode()),
        ("program_winner_leading_zero", "bad-number@8", "the program's record with a winner "
         "written 0241", winners_of(prog, "0" + field(prog, "winners")).encode()),
        ("program_winners_empty_items", "empty-item@8", "the program's record with a doubled "
         "comma and a trailing one in its winners",
         winners_of(prog, field(prog, "winners").replace(",", ",,", 1) + ",").encode()),
        ("program_winners_full_width", "bad-number@8", "the program's record with full-width "
         "digits in its winners", winners_of(prog, field(prog, "winners").translate(
             {ord(c): 0xFF10 + int(c) for c in "0123456789"})).encode()),
        ("number_first_minus_zero", "bad-number@2", "first written -0",
         edit(records["window_example"], "first", "-0").encode()),
        ("unreadable_bad_number", "bad-number@3", "a letter O typed for a zero",
         edit(d, "last", "2O0").encode()),
        ("unreadable_leading_zero", "bad-number@2", "a floor written with a leading zero, which "
         "no announcement has", edit(d, "first", "0" + field(d, "first")).encode()),
        ("number_plus_first", "bad-number@2", "first written +1", edit(d, "first", "+1").encode()),
        ("number_minus_zero_replacement", "bad-number@9", "a replacement written -0",
         edit(d, "replacements", "116, -0").encode()),
        ("number_full_width_count", "bad-number@4", "count in a full-width digit",
         edit(d, "count", "３").encode()),
        ("number_arabic_indic", "bad-number@3", "last in Arabic-Indic digits",
         edit(d, "last", "٢٠٠").encode()),
        ("number_superscript", "bad-number@4", "count as a superscript three",
         edit(d, "count", "³").encode()),
        ("number_above_32_bits", "bad-number@3", "last one past 2^31 - 1",
         edit(d, "last", "2147483648").encode()),
        ("number_below_32_bits", "bad-number@2", "first one below -2^31",
         edit(d, "first", "-2147483649").encode()),
        ("number_five_thousand_digits", "bad-number@8", "a winner of 5000 digits",
         winners_of(d, "64, " + "9" * 5000 + ", 48").encode()),
        ("number_empty", "bad-number@2", "first with no value", edit(d, "first", "").encode()),
        ("number_blank_inside", "bad-number@8", "a space inside a winner",
         winners_of(d, "6 4, 62, 48").encode()),
        ("number_decimal", "bad-number@4", "count written 3.0", edit(d, "count", "3.0").encode()),
        ("number_hex", "bad-number@3", "last in hexadecimal", edit(d, "last", "0xC8").encode()),
        ("number_grouped", "bad-number@3", "last with a thousands separator",
         edit(records["plain"], "last", "1,000").encode()),
        ("number_chinese_commas", "bad-number@8", "winners apart by full-width commas",
         winners_of(d, "64，62，48").encode()),
        ("number_spaces_only", "bad-number@8", "winners apart by spaces only",
         winners_of(d, "64 62 48").encode()),
        ("number_empty_item", "empty-item@8", "a doubled comma in the winners",
         winners_of(d, "64,, 62, 48").encode()),
        ("number_trailing_comma", "empty-item@8", "a comma after the last winner",
         winners_of(d, "64, 62, 48,").encode()),
        ("number_leading_comma", "empty-item@9", "a comma before the first replacement",
         edit(d, "replacements", ", 116, 172").encode()),
        ("number_blank_item", "empty-item@8", "an item of blanks only",
         winners_of(d, "64, \u3000 , 62, 48").encode()),
        ("number_bad_before_empty", "bad-number@8", "a bad item before an empty one: the "
         "first problem from the left", winners_of(d, "6x,, 62").encode()),
        ("number_empty_before_bad", "empty-item@8", "an empty item before a bad one",
         winners_of(d, "64,, 6x").encode()),
        ("number_count_zero", "count-below-one@4", "count 0", edit(d, "count", "0").encode()),
        ("number_count_negative", "count-below-one@4", "count -3",
         edit(d, "count", "-3").encode()),
        ("number_count_minus_zero", "bad-number@4", "count -0", edit(d, "count", "-0").encode()),
        ("number_first_problem_wins", "bad-number@4", "a bad count and a bad winner: count's "
         "line is read first", winners_of(edit(d, "count", "三"), "x").encode()),
        # exclude
        ("program_exclude_unordered", "exclude-not-canonical@5", "the program's record with its "
         "exclusions out of order", edit(prog, "exclude", "25, 1, 17..19, 100..149").encode()),
        ("exclude_overlapping", "exclude-not-canonical@5", "overlapping runs",
         edit(d, "exclude", "1, 17..19, 18..25").encode()),
        ("exclude_adjacent_runs", "exclude-not-canonical@5", "two runs that touch",
         edit(d, "exclude", "1, 17..19, 20..25").encode()),
        ("exclude_adjacent_floors", "exclude-not-canonical@5", "a run written floor by floor",
         edit(d, "exclude", "1, 17, 18, 19, 25").encode()),
        ("exclude_single_range", "exclude-not-canonical@5", "a one-floor run written 25..25",
         edit(d, "exclude", "1, 17..19, 25..25").encode()),
        ("exclude_reversed", "exclude-not-canonical@5", "a run written high to low",
         edit(d, "exclude", "1, 19..17, 25").encode()),
        ("exclude_negative_reversed", "exclude-not-canonical@5",
         "a negative run written high to low", edit(lot, "exclude", "-3..-5, 0").encode()),
        ("exclude_repeated", "exclude-not-canonical@5", "a floor excluded twice",
         edit(d, "exclude", "1, 1, 17..19, 25").encode()),
        ("exclude_tilde", "bad-number@5", "a range written 17~19",
         edit(d, "exclude", "1, 17~19, 25").encode()),
        ("exclude_dash", "bad-number@5", "a range written 17-19",
         edit(d, "exclude", "1, 17-19, 25").encode()),
        ("exclude_blank_in_range", "bad-number@5", "a blank beside the range's dots",
         edit(d, "exclude", "1, 17 ..19, 25").encode()),
        ("exclude_three_dots", "bad-number@5", "a range written 17...19",
         edit(d, "exclude", "1, 17...19, 25").encode()),
        ("exclude_open_range", "bad-number@5", "a range with no end",
         edit(d, "exclude", "1, 17..19, 25..").encode()),
        ("exclude_full_width", "bad-number@5", "a full-width digit",
         edit(d, "exclude", "１, 17..19, 25").encode()),
        ("exclude_chinese_commas", "bad-number@5", "exclusions apart by full-width commas",
         edit(d, "exclude", "1，17..19，25").encode()),
        ("exclude_empty_item", "empty-item@5", "a doubled comma",
         edit(d, "exclude", "1,, 17..19, 25").encode()),
        ("exclude_leading_zero", "bad-number@5", "a floor written 01",
         edit(d, "exclude", "01, 17..19, 25").encode()),
        ("exclude_read_before_order", "bad-number@5", "out of order and a bad item after: "
         "every item is read before the order is checked",
         edit(d, "exclude", "25, 1, x").encode()),
        # source, value, fingerprint
        ("source_empty", "empty-source@6", "source with no value", edit(d, "source", "").encode()),
        ("source_blanks_only", "empty-source@6", "source of blanks only",
         edit(d, "source", "\u3000\u00a0").encode()),
        ("value_empty", "empty-value@7", "value with no value", edit(d, "value", "").encode()),
        ("value_blanks_only", "empty-value@7", "value of blanks only",
         edit(d, "value", "\t\u2003").encode()),
        # Drawn from their texts as they stand (all but the tampered one): only the
        # character check refuses them.
        ("ordinary_u2028_source", "source-character@6", "a U+2028 inside the source: an "
         "ordinary character, not a line end, and one a source may not hold",
         record(1, 200, 3, "", "drand quicknet\u2028第 1234567 轮", hex_value("round 1234567"),
                1).encode()),
        ("ordinary_u0085_u2029", "source-character@6", "a U+0085 inside the source and a U+2029 "
         "inside the value: the source is read first",
         record(1, 200, 3, "", "drand\u0085quicknet 第 1234567 轮", "5\u20291 8", 1).encode()),
        ("ordinary_controls_zwsp", "source-character@6", "U+001C, U+001F and a zero width space "
         "inside the source, none of them a blank",
         record(1, 200, 3, "", "drand\x1cquicknet\x1f第\u200b1234567 轮", "5 1 8", 1).encode()),
        ("tampered_source_u2028_inserted", "source-character@6",
         "a U+2028 put into a drawn record's source",
         edit(d, "source", "drand quicknet\u2028第 1234567 轮").encode()),
        ("source_zwsp_only", "source-character@6", "a source of one zero width space: not a "
         "blank, so not empty", record(1, 200, 3, "", "\u200b", "5 1 8", 1).encode()),
        ("source_character_last_plane", "source-character@6", "a noncharacter of the last plane, "
         "U+10FFFF, at the source's end",
         record(1, 200, 3, "", "drand quicknet 第 1234567 轮\U0010ffff", "5 1 8", 1).encode()),
        ("value_u2029", "value-character@7", "a U+2029 inside the value",
         record(1, 200, 3, "", "2026年12月20日 福彩3D 开奖号码", "5\u20291 8", 1).encode()),
        ("value_delete", "value-character@7", "a U+007F at the value's end, outside printable "
         "ASCII", record(1, 200, 3, "", "2026年12月20日 福彩3D 开奖号码", "5 1 8\x7f", 1).encode()),
        ("fingerprint_short", "bad-fingerprint@10", "63 hex digits",
         edit(d, "fingerprint", field(d, "fingerprint")[:-1]).encode()),
        ("fingerprint_long", "bad-fingerprint@10", "65 hex digits",
         edit(d, "fingerprint", field(d, "fingerprint") + "0").encode()),
        ("fingerprint_not_hex", "bad-fingerprint@10", "a g among the hex digits",
         edit(d, "fingerprint", field(d, "fingerprint")[:-1] + "g").encode()),
        ("fingerprint_empty", "bad-fingerprint@10", "fingerprint with no value",
         edit(d, "fingerprint", "").encode()),
        ("fingerprint_0x", "bad-fingerprint@10", "fingerprint written with 0x",
         edit(d, "fingerprint", "0x" + field(d, "fingerprint")).encode()),
        ("fingerprint_split", "bad-fingerprint@10", "a space in the middle of the fingerprint",
         edit(d, "fingerprint", field(d, "fingerprint")[:32] + " "
              + field(d, "fingerprint")[32:]).encode()),
        ("fingerprint_full_width", "bad-fingerprint@10", "the fingerprint in full-width characters",
         edit(d, "fingerprint", field(d, "fingerprint").translate(
             {c: c + 0xFEE0 for c in range(0x21, 0x7F)})).encode()),
        # checks before the draw
        ("sense_first_above_last", "first-above-last@3", "first above last",
         edit(d, "first", "300").encode()),
        ("sense_first_above_last_first", "first-above-last@3", "first above last and count "
         "above the eligible floors: first above last is said", edit(edit(d, "first", "300"),
                                                                   "count", "500").encode()),
        ("unreadable_exclusion_outside", "exclude-outside@5", "an excluded floor past the last "
         "one, which no draw accepts", edit(d, "exclude", field(d, "exclude") + ", 201").encode()),
        ("sense_exclude_below_first", "exclude-outside@5", "an excluded floor below the first",
         edit(lot, "exclude", "-30, -5..-3, 0").encode()),
        ("sense_exclude_outside_first", "exclude-outside@5", "an exclusion outside and count "
         "above the eligible floors: the exclusion is said",
         edit(edit(d, "exclude", "1, 17..19, 25, 300"), "count", "500").encode()),
        ("sense_count_above_eligible", "count-above-eligible@4", "count 2 with one eligible floor",
         edit(records["single_eligible"], "count", "2").encode()),
        ("sense_all_excluded", "count-above-eligible@4", "every floor excluded",
         edit(records["single_eligible"], "exclude", "1..6").encode()),
        ("sense_replacements_above_eligible", "replacements-above-eligible@9",
         "a replacement with one eligible floor",
         edit(records["single_eligible"], "replacements", "4").encode()),
        ("sense_one_replacement_too_many", "replacements-above-eligible@9", "one more "
         "replacement than the eligible floors allow",
         edit(records["every_eligible_drawn"], "replacements", "8, 3, 7").encode()),
        # truncations
        ("unreadable_truncated", "ends-early", "the fingerprint line cut off",
         d[:d.index("fingerprint:")].encode()),
        ("truncated_after_header", "ends-early", "nothing after the header",
         (v.HEADER + "\n").encode()),
        ("truncated_in_winners", "ends-early", "cut inside the winners line",
         d[:d.index("2, 48")].encode()),
        ("truncated_in_key", "expected-key@9", "cut inside the replacements key",
         d[:d.index("replacements") + 4].encode()),
        ("truncated_in_fingerprint", "bad-fingerprint@10", "cut inside the fingerprint",
         d[:-20].encode()),
        ("truncated_in_character", "not-utf8", "cut inside a character of the source",
         d.encode()[:d.encode().index("轮".encode()) + 1]),
    ]
    for c in NOT_BLANKS:
        unreadable.append((f"not_blank_u{ord(c):04x}", "bad-number@3",
                           f"U+{ord(c):04X} after last's value: not a blank",
                           d.replace("last: 200", "last: 200" + c).encode()))
    for name, detail, what, data in unreadable:
        yield f"{name}.txt", 2, detail, what, data
    for name, verdict, detail, what, text, *_ in levers():
        yield name, verdict, detail, what, text


# Real quicknet rounds, whose signed JSON the page's tests serve from a local relay.
QUICKNET = {r["round"]: r["randomness"] for r in json.loads(
    (ROOT / "web" / "test" / "data" / "quicknet-rounds.json").read_text("utf-8"))["rounds"]}
LEVER_DRAW = (1, 500, 3, "1, 17..19, 25")  # the guide's draw
CHOSEN = 42  # the floor a cheating host wants among the winners
PICKED = "drand quicknet 第 1000 轮的 randomness"  # as the round picker writes it
COMBINED = "2026年12月20日 福彩3D 开奖号码，接 drand quicknet 第 1000 轮的 randomness"


def case_spellings(text):
    """The text's spellings with some of its letters in upper case."""
    letters = [i for i, c in enumerate(text) if c.isalpha()]
    for k in range(1, 2 ** len(letters)):
        chars = list(text)
        for bit, i in enumerate(letters):
            if k >> bit & 1:
                chars[i] = chars[i].upper()
        yield "".join(chars)


def wins(source, value):
    return CHOSEN in derive(*LEVER_DRAW, source, value, 2)[1]


def searched(source, spellings):
    """The first spelling that makes the chosen floor a winner, as a host would search."""
    return next(value for value in spellings if wins(source, value))


def levers():
    """(file, verdict, detail, what it is, record, served round, beacon, what the host gains)
    for each lever a host has once the value is out, and for the honest records beside them.
    Each record is drawn from its text as it stands: a verifier that let the lever through
    would call it verified."""
    r1, r2, r1000 = QUICKNET[1], QUICKNET[2], QUICKNET[1000]
    assert not wins(PICKED, r1000), "the honest draw must not give the host's floor already"
    nothing = "nothing: the one spelling drand writes, the one set of winners"
    later = "the audience reads round 1000; a reader that stops at the {} checks round 1, " \
        "out long before the thread closed, whose randomness the value is"
    guess = "one reader sees round 1000, another none: the page checks no round rather than guess"
    # (lever, source, value, detail when unreadable, served round, beacon, what, gain)
    table = [
        ("honest", PICKED, r1000, None, 1000, "matches",
         "round 1000's randomness as drand writes it", nothing),
        ("case_mixed", PICKED, searched(PICKED, case_spellings(r1000)), None, 1000, "differs",
         f"round 1000's randomness in mixed case, tried until floor {CHOSEN} won",
         f"floor {CHOSEN} among the winners, if letter case were free"),
        ("case_upper", PICKED, r1000.upper(), None, 1000, "differs",
         "round 1000's randomness in upper case", "a second set of winners to choose from"),
        ("other_round", PICKED, r2, None, 1000, "differs",
         "round 2's randomness for a source naming round 1000",
         "a value out before the thread closed: winners known in advance"),
        ("extra_word", PICKED, searched(PICKED, (f"{r1000} {k}" for k in itertools.count(1))),
         None, 1000, "holds",
         f"round 1000's randomness and a number after it, tried until floor {CHOSEN} won",
         f"floor {CHOSEN} among the winners: the page proves the randomness only, never green"),
        ("combined_honest", COMBINED, "5 1 8 " + r1000, None, 1000, "holds",
         "a lottery's three digits, then round 1000's randomness, as the source says",
         "nothing if the digits are the lottery's: the audience checks them, the page the "
         "randomness"),
        ("value_word_joiner", PICKED, r1000 + " \u2060", "value-character@7", 1000, "unverified",
         "round 1000's randomness and a U+2060 as an unseen second word",
         "a value that looks like the randomness, hashed as another"),
        ("value_zwsp", PICKED, r1000[:32] + "\u200b" + r1000[32:], "value-character@7", 1000,
         "unverified", "a zero width space in the middle of round 1000's randomness",
         "a value that looks like the randomness, hashed as another"),
        ("value_bom", PICKED, r1000[:10] + "\ufeff" + r1000[10:], "value-character@7", 1000,
         "unverified", "a U+FEFF inside round 1000's randomness",
         "a value that looks like the randomness, hashed as another"),
        ("value_cyrillic_a", PICKED, r1000.replace("a", "\u0430", 1), "value-character@7", 1000,
         "unverified", "a Cyrillic a for the first Latin a of round 1000's randomness",
         "a look-alike spelling, other winners"),
        ("value_full_width", PICKED, r1000.replace("2", "\uff12", 1), "value-character@7", 1000,
         "unverified", "a full-width 2 inside round 1000's randomness",
         "a look-alike spelling, other winners"),
        ("source_zwsp_in_round", "drand quicknet rou\u200bnd 1000", r2, "source-character@6",
         1000, "unverified", "a zero width space inside the word round",
         "the audience reads round 1000, a reader that sees the character reads no round, so "
         "round 2's randomness goes unchecked"),
        ("source_zwsp_in_number", "drand quicknet round 1\u200b000", r1, "source-character@6", 1,
         "unverified", "a zero width space inside the round's number", later.format("character")),
        ("source_word_joiner_at_end", PICKED + "\u2060", r1000, "source-character@6", 1000,
         "unverified", "a U+2060 at the source's end",
         "an announcement that looks like another: retyping what the audience sees does not "
         "give its fingerprint"),
        ("round_comma", "drand quicknet round 1,000", r1, None, 1, "none",
         "round 1,000 with a comma between the digits", later.format("comma")),
        ("round_space", "drand quicknet 第 1 000 轮的 randomness", r1, None, 1, "none",
         "第 1 000 轮 with a space between the digits", later.format("space")),
        ("round_dot", "drand quicknet round 1.000", r1, None, 1, "none",
         "round 1.000 with a dot between the digits", later.format("dot")),
        ("round_apostrophe", "drand quicknet round 1'000", r1, None, 1, "none",
         "round 1'000 with an apostrophe between the digits", later.format("apostrophe")),
        ("round_underscore", "drand quicknet round 1_000", r1, None, 1, "none",
         "round 1_000 with an underscore between the digits", later.format("underscore")),
        ("round_full_width_comma", "drand quicknet 第 1\uff0c000 轮的 randomness", r1, None, 1,
         "none", "第 1，000 轮 with a full-width comma between the digits",
         later.format("full-width comma")),
        ("round_full_width", "drand quicknet round 1\uff10\uff10\uff10", r1, None, 1, "none",
         "round 1 and three full-width zeros", later.format("first digit not in ASCII")),
        ("round_arabic_indic", "drand quicknet round \u0661\u0660\u0660\u0660", r1000, None,
         1000, "none", "round 1000 in Arabic-Indic digits", guess),
        ("round_devanagari", "drand quicknet 第 \u0967\u0966\u0966\u0966 轮的 randomness", r1000,
         None, 1000, "none", "第 1000 轮 in Devanagari digits", guess),
        ("two_rounds_same", "drand quicknet 第 1000 轮 (round 1000) 的 randomness", r1000, None,
         1000, "none", "the same round named twice, 第 1000 轮 and round 1000",
         "nothing here; but were two mentions read as one round, two different ones could be"),
        ("two_rounds_different", "drand quicknet 第 1000 轮 (round 2) 的 randomness", r2, None, 2,
         "none", "two rounds named, 第 1000 轮 and round 2",
         "the audience reads round 1000, a reader that takes the last mention checks round 2, "
         "out before the thread closed"),
    ]
    for lever, source, value, detail, served, beacon, what, gain in table:
        text = record(*LEVER_DRAW, source, value, 2)
        yield (f"lever_{lever}.txt", 2 if detail else 0, detail or "-", what, text, lever, served,
               beacon, gain)


# The round rule's table: a normalized source, the round it names (None: none), and why.
ROUND_RULE = [
    ("drand quicknet 第 34989412 轮的 randomness", 34989412, "the round picker's form"),
    ("the randomness of drand quicknet round 34989412", 34989412, "round N at the end"),
    ("drand quicknet round 34989412, as drand writes it", 34989412,
     "a comma and a space after the number: not before a digit"),
    ("DRAND QuickNet ROUND 1000", 1000, "ASCII letters of any case"),
    ("round 1000 of drand quicknet", 1000, "the round before drand quicknet"),
    ("drand quicknet round1000", 1000, "no space after round"),
    ("drand quicknet 第1000轮", 1000, "第 N 轮 without spaces"),
    ("drand quicknet 第 1000轮", 1000, "a space after 第 only"),
    ("drand quicknet 第1000 轮", 1000, "a space before 轮 only"),
    ("drand quicknet 第 1000 轮，其 randomness", 1000, "anything after 轮"),
    ("drand quicknet round 1000.", 1000, "a dot after the number, at the end"),
    ("drand quicknet round 1000's randomness", 1000, "an apostrophe before a letter"),
    ("drand quicknet round 1000_", 1000, "an underscore at the end"),
    ("drand quicknet round 1000 round", 1000, "round with no number after it is not a mention"),
    ("drand quicknet 5round 5", 5, "a digit before round is not a letter"),
    ("drand quicknet éround 5", 5, "only an ASCII letter before round hides it"),
    ("drand quicknet round 9999999999", 9999999999, "ten digits, the most"),
    ("drand quicknet round 1", 1, "round 1"),
    ("drand 第 1000 轮", None, "quicknet missing"),
    ("drand mainnet 第 1000 轮", None, "another drand network"),
    ("drandquicknet 第 1000 轮", None, "no space between drand and quicknet"),
    ("drand quicKnet round 5", None, "a Kelvin sign is not an ASCII K to fold"),
    ("drand quicknet 的 randomness", None, "no mention of a round"),
    ("2026年12月20日 福彩3D 开奖号码", None, "no drand"),
    ("drand quicknet 第 1000 轮 (round 1000)", None, "two mentions of the same round"),
    ("drand quicknet 第 1000 轮，不是第 1001 轮", None, "two mentions of different rounds"),
    ("drand quicknet 第 1000 轮第 1001 轮", None, "two mentions side by side"),
    ("drand quicknet round 5a", None, "a letter after the number: a mention of no round"),
    ("drand quicknet round 5的 randomness", None, "a letter of another script after the number"),
    ("drand quicknet round 5\x01", None, "a control character after the number: not printable ASCII"),
    ("drand quicknet round 5\x7f", None, "a delete after the number: not printable ASCII"),
    ("drand quicknet round 1000，其 randomness", None,
     "a full-width comma after round's number: not an ASCII character"),
    ("drand quicknet around 5", None, "around is not round"),
    ("drand quicknetround 5", None, "a letter right before round"),
    ("drand quicknet roundround 5", None, "round followed by round, then a number hidden by a t"),
    ("drand quicknet round five", None, "the number in words"),
    ("drand quicknet 第 5 期", None, "第 N 期 is not a mention"),
    ("drand quicknet 第 5 期, round 7", 7, "第 N 期 beside the one mention"),
    ("drand quicknet round 1,000", None, "a comma before a digit"),
    ("drand quicknet round 1.000", None, "a dot before a digit"),
    ("drand quicknet round 1'000", None, "an apostrophe before a digit"),
    ("drand quicknet round 1_000", None, "an underscore before a digit"),
    ("drand quicknet 第 1\uff0c000 轮", None, "a full-width comma before a digit"),
    ("drand quicknet round 34 989 412", None, "spaces before digits"),
    ("drand quicknet round 34,989,412", None, "commas before digits"),
    ("drand quicknet round \uff11\uff10\uff10\uff10", None, "full-width digits"),
    ("drand quicknet round \uff11000", None, "a full-width digit at the start"),
    ("drand quicknet round 1\uff1000", None, "a full-width digit in the middle"),
    ("drand quicknet round 100\uff10", None, "a full-width digit at the end"),
    ("drand quicknet round \u0661\u0660\u0660\u0660", None, "Arabic-Indic digits"),
    ("drand quicknet 第 \u0967\u0966\u0966\u0966 轮", None, "Devanagari digits"),
    ("drand quicknet round 1\U0001d7ce\U0001d7ce", None,
     "mathematical bold zeros, in the fifty from U+1D7CE"),
    ("drand quicknet round 1000 \U0001e5f1", None,
     "a space, then a digit Unicode 17.0 added: part of the number"),
    ("drand quicknet round 1000 \u0661", None, "a space, then an Arabic-Indic digit"),
    ("drand quicknet round 01000", None, "a leading zero"),
    ("drand quicknet round 0", None, "round 0"),
    ("drand quicknet round 10000000000", None, "eleven digits"),
]


def json_text(text):
    """A JSON string literal, every character but ASCII and Chinese ones escaped."""
    return "".join(c if " " <= c <= "~" or "\u4e00" <= c <= "\u9fff" else
                   json.dumps(c)[1:-1] for c in json.dumps(text, ensure_ascii=False))


def files():
    records = {name: record(*draw) for name, (_, draw) in DRAWS.items()}
    program = {name: (DATA / name).read_bytes().decode() for name, _ in FROM_THE_PROGRAM}
    table = ["# Public draw records and what every verifier must make of each, one per line,",
             "# tab-separated: the file; the verdict (0 verified, 1 fields differ, 2 unreadable);",
             "# the detail (- when verified; each differing field as key=recomputed value as",
             "# printed, apart by ;; the code, and @line when it has one, when unreadable); the",
             "# drand quicknet round the source names (- when it names none, and for every",
             "# unreadable record); and what the record is. Made by",
             "# tests/record_vectors/make_vectors.py.",
             ]
    out = {}
    for name, verdict, detail, what, data in cases(records, program):
        assert name not in out, name
        assert "\t" not in what + detail and "\n" not in what + detail, name
        out[name] = data.encode() if isinstance(data, str) else data
        named = None
        if verdict != 2:
            source = v.fields(out[name])["source"][1]
            assert source in NAMED, f"{name}: which round does {source!r} name?"
            named = NAMED[source]
        table.append(f"{name}\t{verdict}\t{detail}\t{named or '-'}\t{what}")
    out["cases.tsv"] = ("\n".join(table) + "\n").encode()
    hosts = ["# The levers a cheating host has once the public value is out, and the honest",
             "# records beside them, one per line, tab-separated: the lever; its record (a row",
             "# of cases.tsv); the real drand quicknet round the page's tests serve from a local",
             "# relay for it (web/test/data/quicknet-rounds.json), or -; what the page's drand",
             "# check must say (matches: green; holds: the value holds the randomness as one of",
             "# its words, not green; differs; none: the source names no round, no check is",
             "# offered; unverified: the record does not verify, no drand section); and what the",
             "# host gains. Made by tests/record_vectors/make_vectors.py.",
             ]
    for name, _, _, _, _, lever, served, beacon, gain in levers():
        hosts.append(f"{lever}\t{name}\t{served or '-'}\t{beacon}\t{gain}")
    out["cheating_host.tsv"] = ("\n".join(hosts) + "\n").encode()
    rounds = ["# The drand quicknet round a normalized source names, by the rule in",
              "# docs/public-draw.md, one source per line, tab-separated: the source as a JSON",
              "# string literal; the round, or - when it names none; what the line is about.",
              "# Made by tests/record_vectors/make_vectors.py.",
              ]
    for source, named, what in ROUND_RULE:
        rounds.append(f"{json_text(source)}\t{named or '-'}\t{what}")
    out["rounds.tsv"] = ("\n".join(rounds) + "\n").encode()
    return out


def main(argv):
    stale = []
    written = files()
    for name, data in written.items():
        path = DATA / name
        if "--check" in argv:
            if not path.is_file() or path.read_bytes() != data:
                stale.append(name)
        elif not path.is_file() or path.read_bytes() != data:
            path.write_bytes(data)
    stale += sorted(p.name for p in DATA.iterdir() if p.name not in written)
    if stale:
        print("differ from what make_vectors.py writes: " + ", ".join(stale), file=sys.stderr)
    return 1 if stale and "--check" in argv else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
