#!/usr/bin/python3
"""The pieces of tools/verify_draw.py's derivation that the records alone do not pin down."""
import hashlib
import io
import json
import pathlib
import subprocess
import sys
import textwrap
import unittest
from unittest import mock

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import verify_draw as v  # noqa: E402


class Announcement(unittest.TestCase):
    def test_bytes(self):
        cases = [
            ((1, 200, 3, "1, 17..19, 25", "drand quicknet 第 1234567 轮"),
             "floordraw-draw-v1\nfirst: 1\nlast: 200\ncount: 3\nexclude: 1, 17..19, 25\n"
             "source: drand quicknet 第 1234567 轮\n"),
            # Zero must not read as an empty value; an empty list is the key alone.
            ((0, 0, 1, "", "x"),
             "floordraw-draw-v1\nfirst: 0\nlast: 0\ncount: 1\nexclude:\nsource: x\n"),
            ((-2**31, -1, 2, "-7,-5..-2", "s"),
             "floordraw-draw-v1\nfirst: -2147483648\nlast: -1\ncount: 2\nexclude: -7, -5..-2\n"
             "source: s\n"),
        ]
        for (first, last, count, exclude, source), expected in cases:
            with self.subTest(exclude=exclude):
                announced = v.announcement(first, last, count, v.exclusions(exclude), source)
                self.assertEqual(announced, expected.encode())

    def test_blank_runs_made_one_space(self):
        # Only the doc's blanks: str.strip() and str.split() would also take U+001C-U+001F,
        # U+0085 and U+2028, which are ordinary characters of a source.
        cases = {
            "a  b": "a b",
            "\u3000a\u00a0\tb\u2003\x0b": "a b",
            "a\u202f\u205f\u1680\u200ab": "a b",
            "a\u2028b\u2029c\u0085d": "a\u2028b\u2029c\u0085d",
            "\x1ca\x1f b\u200b": "\x1ca\x1f b\u200b",
            "\u00a0\u3000": "",
        }
        for text, expected in cases.items():
            with self.subTest(text=text):
                self.assertEqual(v.normalized(text), expected)


class Runs(unittest.TestCase):
    def runs(self, text):
        return list(zip(*v.exclusions(text)))

    def test_canonical(self):
        cases = {
            "": [],
            "5": [(5, 5)],
            "1..9, 11": [(1, 9), (11, 11)],
            "-5..-3, 0": [(-5, -3), (0, 0)],
            "1 ,3..4,\u30006": [(1, 1), (3, 4), (6, 6)],
            "-2147483648, 2147483647": [(-2147483648, -2147483648), (2147483647, 2147483647)],
        }
        for text, runs in cases.items():
            with self.subTest(text=text):
                self.assertEqual(self.runs(text), runs)

    def test_refused(self):
        cases = {
            "5..3": "exclude-not-canonical", "5..5": "exclude-not-canonical",
            "3, 1, 2": "exclude-not-canonical", "1..4, 3..9": "exclude-not-canonical",
            "10..20, 12..13": "exclude-not-canonical", "1, 2": "exclude-not-canonical",
            "1..3, 4": "exclude-not-canonical", "7, 7": "exclude-not-canonical",
            "1,,2": "empty-item", "1,": "empty-item", ",1": "empty-item",
            "5..": "bad-number", "..5": "bad-number", "+1": "bad-number", "01": "bad-number",
            "-0": "bad-number", "-0x1": "bad-number", "2147483648": "bad-number",
            "-2147483649": "bad-number", "１": "bad-number", "1-3": "bad-number", "a": "bad-number",
            "1 ..3": "bad-number", "1...3": "bad-number", "9" * 5000: "bad-number",
            "3, 1, x": "bad-number",  # every item is read before the order is looked at
        }
        for text, code in cases.items():
            with self.subTest(text=text[:20]), self.assertRaises(v.Unreadable) as refused:
                v.exclusions(text)
            self.assertEqual(refused.exception.code, code)

    def test_refusal_names_the_canonical_text(self):
        with self.assertRaises(v.Unreadable) as refused:
            v.exclusions("25, 17..19, 1, 18, 19..17")
        self.assertIn('"1, 17..19, 25"', str(refused.exception))


class Words(unittest.TestCase):
    def test_blocks_read_big_endian_in_order(self):
        seed = hashlib.sha256(b"seed").digest()
        hex_words = []
        for counter in (b"\0" * 8, b"\0" * 7 + b"\1"):
            block = hashlib.sha256(seed + counter).hexdigest()
            hex_words += [int(block[i:i + 16], 16) for i in range(0, 64, 16)]
        got = v.words(seed)
        self.assertEqual([next(got) for _ in hex_words], hex_words)


class Characters(unittest.TestCase):
    def refused(self, key, text):
        """The character named when a normalized source or value is refused, or None."""
        try:
            v.read(text, key, 6)
        except v.Unreadable as error:
            self.assertEqual(error.code, f"{key}-character")
            return str(error).split(" ")[2].rstrip(",;")
        return None

    def test_source(self):
        # Each range's ends and the characters beside them: a range off by one shows here.
        refused = [0x0, 0x1F, 0x7F, 0x85, 0x9F, 0xAD, 0x34F, 0x61C, 0x115F, 0x1160, 0x17B4, 0x17B5,
                   0x180B, 0x180E, 0x180F, 0x200B, 0x200F, 0x2028, 0x2029, 0x202A, 0x202E, 0x2060,
                   0x206F, 0x3164, 0xFE00, 0xFE0F, 0xFEFF, 0xFFA0, 0xFFF0, 0xFFF8, 0x1BCA0, 0x1BCA3,
                   0x1D173, 0x1D17A, 0xE0000, 0xE0001, 0xE0FFF, 0xE000, 0xF8FF, 0xF0000, 0xFFFFD,
                   0x100000, 0x10FFFD, 0xFDD0, 0xFDEF, 0xFFFE, 0xFFFF, 0x1FFFE, 0x1FFFF, 0x8FFFE,
                   0xEFFFF, 0xFFFFE, 0xFFFFF, 0x10FFFE, 0x10FFFF]
        allowed = [0x21, 0x7E, 0xA1, 0xAC, 0xAE, 0x34E, 0x350, 0x61B, 0x61D, 0x115E, 0x1161, 0x17B3,
                   0x17B6, 0x180A, 0x1810, 0x2010, 0x2027, 0x2030, 0x2070, 0x3163, 0x3165, 0xFDCF,
                   0xFDF0, 0xFE10, 0xFEFE, 0xFF9F, 0xFFA1, 0xFFEF, 0xFFF9, 0xFFFD, 0x1BC9F, 0x1BCA4,
                   0x1D172, 0x1D17B, 0xDFFFD, 0xE1000, 0xD7FF, 0xF900, 0xEFFFD, 0x10000, 0x1FFFD,
                   0x8FFFD, 0xFF10, 0x430, 0x7B2C]
        for c in refused + allowed:
            with self.subTest(f"U+{c:04X}"):
                name = self.refused("source", f"drand{chr(c)}quicknet")
                self.assertEqual(name, f"U+{c:04X}" if c in refused else None)

    def test_value(self):
        cases = {"5 1 8": None, "!~ a-Z": None, "5 1 8\x7f": "U+007F", "\x80": "U+0080",
                 "fe29\u0430": "U+0430", "\uff15 1 8": "U+FF15", "5 \u2060": "U+2060",
                 "a\u200bb\ufeff": "U+200B", "\U0001d7ce": "U+1D7CE", "caf\u00e9": "U+00E9"}
        for text, name in cases.items():
            with self.subTest(text=text):
                self.assertEqual(self.refused("value", text), name)

    def test_message_names_the_first(self):
        with self.assertRaises(v.Unreadable) as refused:
            v.read("a\u2060b\x01", "source", 6)
        self.assertEqual(str(refused.exception), "source holds U+2060, a character the audience "
                         "cannot see or reads another way")
        with self.assertRaises(v.Unreadable) as refused:
            v.read("5 1\U0001d17a 8\u200b", "value", 7)
        self.assertEqual(str(refused.exception), "value holds U+1D17A; a value is printable ASCII "
                         "words apart by single spaces")

    def test_blank_first_empty_then_character(self):
        # Blanks are normalized away before the characters are looked at: a tab or a no-break
        # space is no character to refuse, and only blanks is empty, not refused.
        self.assertEqual(v.read("\tdrand\u00a0quicknet\u3000", "source", 6), "drand quicknet")
        for key in ("source", "value"):
            with self.subTest(key=key), self.assertRaises(v.Unreadable) as refused:
                v.read("\u3000\t", key, 6)
            self.assertEqual(refused.exception.code, f"empty-{key}")


class Round(unittest.TestCase):
    def test_rule(self):
        table = (ROOT / "tests" / "data" / "public_draw" / "rounds.tsv").read_text("utf-8")
        for line in table.splitlines():
            if line.startswith("#"):
                continue
            source, named, what = line.split("\t")
            with self.subTest(what, source=source):
                expected = None if named == "-" else int(named)
                self.assertEqual(v.round_named(json.loads(source)), expected)

    def test_times(self):
        cases = {
            1: "2023-08-23 15:09:27 UTC, 2023-08-23 23:09:27",  # quicknet's first round
            34989412: "2026-12-20 13:00:00 UTC, 2026-12-20 21:00:00",  # the guide's example
            2: "2023-08-23 15:09:30 UTC, 2023-08-23 23:09:30",
            4794: "2023-08-23 19:09:06 UTC, 2023-08-24 03:09:06",  # Beijing's date is the next
            9999999999: "2974-04-21 20:29:21 UTC, 2974-04-22 04:29:21",  # the last
        }
        for n, times in cases.items():
            with self.subTest(round=n):
                self.assertEqual(v.produced(n),
                                 f"drand quicknet round {n}: produced {times} Beijing time\n")


def eligible(first, last, exclude):
    runs = list(zip(*v.exclusions(exclude)))
    return [f for f in range(first, last + 1) if not any(a <= f <= b for a, b in runs)]


class Draw(unittest.TestCase):
    def test_every_eligible_floor_reachable_once(self):
        # A wrong step over the excluded runs would give an excluded floor, a repeat, or hang.
        layouts = [(1, 10, ""), (1, 10, "1"), (1, 10, "10"), (1, 10, "1..2, 9..10"),
                   (-6, 6, "-5..-3, 0, 2..4"), (5, 9, "5..6, 8"), (5, 9, "9"),
                   (1, 30, "2, 4, 6, 8, 10..25")]
        for first, last, exclude in layouts:
            for value in ("1", "2", "3"):
                with self.subTest(first=first, last=last, exclude=exclude, value=value):
                    floors = eligible(first, last, exclude)
                    order = v.draw(first, last, v.exclusions(exclude), b"a", value, len(floors) + 5)
                    self.assertEqual(sorted(order), floors)

    def test_bounded_value(self):
        top = 2**64 - 1
        # (first, last, exclude, words, expected order): n = 3 refuses only 2^64 - 1.
        cases = [
            (1, 3, "", [top, top - 1], [3]),
            (1, 3, "", [0, 3, 4, 2], [1, 2, 3]),
            (0, 3, "1", [top, 5], [3]),  # n = 3 after the exclusion
            (1, 1, "", [top], [1]),  # n = 1 refuses nothing
            (-2**31, 2**31 - 1, "", [top, 2**32], [2**31 - 1, -2**31]),  # n = 2^32 refuses nothing
            (1, 6, "2..5", [7, 9, 8], [6, 1]),
        ]
        for first, last, exclude, words, order in cases:
            with self.subTest(first=first, last=last, exclude=exclude, words=words):
                with mock.patch.object(v, "words", lambda seed, w=words: iter(w)):
                    runs = v.exclusions(exclude)
                    self.assertEqual(list(v.draw(first, last, runs, b"", "v", len(order))), order)


class Guide(unittest.TestCase):
    """The guide's examples are what hosts copy; they must come out of the derivation."""

    def blocks(self):
        guide = (ROOT / "docs" / "public-draw.md").read_text("utf-8")
        found = []
        for chunk in guide.split("\n\n"):
            lines = chunk.split("\n")
            # The examples end in a real fingerprint; the derivation's template does not.
            if lines[0] == "    " + v.HEADER and lines[-1].startswith("    fingerprint: "):
                found.append("".join(line.removeprefix("    ") + "\n" for line in lines))
        return found

    def test_announcement_fingerprint_and_record(self):
        announced, recorded = self.blocks()
        six, fingerprint = announced.split("fingerprint: ")
        self.assertEqual(hashlib.sha256(six.encode()).hexdigest() + "\n", fingerprint)
        self.assertEqual(v.outcome(recorded.encode())["verdict"], 0)
        self.assertTrue(recorded.startswith(six))
        self.assertTrue(recorded.endswith("fingerprint: " + fingerprint))

    def test_printed_examples(self):
        # What the guide shows for a changed and for an unreadable record is what is printed.
        guide = (ROOT / "docs" / "public-draw.md").read_text("utf-8")
        _, recorded = self.blocks()
        verified = run(recorded)
        self.assertEqual(verified.returncode, 0)
        self.assertIn(textwrap.indent(verified.stdout.decode(), "    "), guide)
        named = verified.stdout.decode().removeprefix("verified\n")  # the round's line
        self.assertTrue(named.startswith("drand quicknet round 34989412: "), named)
        swapped = run(recorded.replace("winners: 178, 288, 291", "winners: 178, 291, 288"))
        self.assertEqual(swapped.returncode, 1)
        self.assertTrue(swapped.stdout.decode().endswith(named), "the round's line comes last")
        differences = swapped.stdout.decode().removesuffix(named)
        self.assertIn(textwrap.indent(differences, "      "), guide)
        zero = run(recorded.replace("winners: 178", "winners: 0178"))
        self.assertEqual((zero.returncode, zero.stdout), (2, b""))
        said = zero.stderr.decode().removeprefix("verify_draw.py: ").removesuffix("\n")
        self.assertIn("      floordraw: " + said + "\n", guide)


def run(record, *args, **kwargs):
    return subprocess.run([sys.executable, str(ROOT / "tools" / "verify_draw.py"), *args],
                          input=record.encode(), capture_output=True, **kwargs)


class CommandLine(unittest.TestCase):
    def test_missing_file_is_unreadable(self):
        with mock.patch("sys.stderr", io.StringIO()) as err:
            self.assertEqual(v.main(["verify_draw.py", "/nonexistent/record.txt"]), 2)
        self.assertIn("/nonexistent/record.txt", err.getvalue())

    def test_result_that_cannot_be_written_is_a_failure(self):
        record = (ROOT / "tests" / "data" / "public_draw" / "plain.txt").read_text("utf-8")
        with open("/dev/full", "wb") as full:
            done = subprocess.run([sys.executable, str(ROOT / "tools" / "verify_draw.py")],
                                  input=record.encode(), stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(done.returncode, 2)
        self.assertRegex(done.stderr.decode(), r"^verify_draw.py: cannot write the result: .+\n$")


if __name__ == "__main__":
    unittest.main()
