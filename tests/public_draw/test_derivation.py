#!/usr/bin/python3
"""The pieces of tools/verify_draw.py's derivation that the records alone do not pin down."""
import hashlib
import io
import pathlib
import sys
import unittest
from unittest import mock

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import verify_draw as v  # noqa: E402


class Announcement(unittest.TestCase):
    def test_bytes(self):
        cases = [
            ((1, 200, 3, "25, 17..19, 1, 18", "drand quicknet 第 1234567 轮"),
             "floordraw-draw-v1\nfirst: 1\nlast: 200\ncount: 3\nexclude: 1, 17..19, 25\n"
             "source: drand quicknet 第 1234567 轮\n"),
            # Zero must not read as an empty value; an empty list is the key alone.
            ((0, 0, 1, "", "x"),
             "floordraw-draw-v1\nfirst: 0\nlast: 0\ncount: 1\nexclude:\nsource: x\n"),
            ((-2**31, -1, 2, "-5..-3, -2, -7", "s"),
             "floordraw-draw-v1\nfirst: -2147483648\nlast: -1\ncount: 2\nexclude: -7, -5..-2\n"
             "source: s\n"),
        ]
        for (first, last, count, exclude, source), expected in cases:
            with self.subTest(exclude=exclude):
                announced = v.announcement(first, last, count, v.parse_runs(exclude), source)
                self.assertEqual(announced, expected.encode())


class Runs(unittest.TestCase):
    def test_merged(self):
        cases = {
            "": [],
            "5": [(5, 5)],
            "3, 1, 2": [(1, 3)],
            "1..4, 3..9, 11": [(1, 9), (11, 11)],
            "10..20, 12..13": [(10, 20)],
            "-5..-3, 0": [(-5, -3), (0, 0)],
            "2147483647, -2147483648": [(-2147483648, -2147483648), (2147483647, 2147483647)],
        }
        for text, runs in cases.items():
            with self.subTest(text=text):
                self.assertEqual(v.parse_runs(text), runs)

    def test_refused(self):
        refused = ["5..3", "5..", "..5", "+1", "01", "-0x1", "2147483648", "-2147483649", "１",
                   "1-3", "a"]
        for text in refused:
            with self.subTest(text=text), self.assertRaises(ValueError):
                v.parse_runs(text)


class Words(unittest.TestCase):
    def test_blocks_read_big_endian_in_order(self):
        seed = hashlib.sha256(b"seed").digest()
        hex_words = []
        for counter in (b"\0" * 8, b"\0" * 7 + b"\1"):
            block = hashlib.sha256(seed + counter).hexdigest()
            hex_words += [int(block[i:i + 16], 16) for i in range(0, 64, 16)]
        got = v.words(seed)
        self.assertEqual([next(got) for _ in hex_words], hex_words)


def eligible(first, last, exclude):
    runs = v.parse_runs(exclude)
    return [f for f in range(first, last + 1) if not any(a <= f <= b for a, b in runs)]


class Draw(unittest.TestCase):
    def test_every_eligible_floor_reachable_once(self):
        # A wrong step over the excluded runs would give an excluded floor, a repeat, or hang.
        layouts = [(1, 10, ""), (1, 10, "1"), (1, 10, "10"), (1, 10, "1..2, 9..10"),
                   (-6, 6, "-5..-3, 0, 2..4"), (5, 9, "1..6, 8"), (5, 9, "9..20"),
                   (1, 30, "2, 4, 6, 8, 10..25")]
        for first, last, exclude in layouts:
            for value in ("1", "2", "3"):
                with self.subTest(first=first, last=last, exclude=exclude, value=value):
                    floors = eligible(first, last, exclude)
                    order = v.draw(first, last, v.parse_runs(exclude), b"a", value, len(floors) + 5)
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
                    runs = v.parse_runs(exclude)
                    self.assertEqual(v.draw(first, last, runs, b"", "v", len(order)), order)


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
        self.assertEqual(v.check(v.parse_record(recorded)), [])
        self.assertTrue(recorded.startswith(six))
        self.assertTrue(recorded.endswith("fingerprint: " + fingerprint))


class CommandLine(unittest.TestCase):
    def test_missing_file_is_unreadable(self):
        with mock.patch("sys.stderr", io.StringIO()) as err:
            self.assertEqual(v.main(["verify_draw.py", "/nonexistent/record.txt"]), 2)
        self.assertIn("/nonexistent/record.txt", err.getvalue())


if __name__ == "__main__":
    unittest.main()
