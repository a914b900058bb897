#!/usr/bin/python3
"""Writes a genuine record to standard output, made with verify_draw.py's own
derivation. Usage: make_record.py FIRST LAST COUNT SOURCE VALUE [REPLACEMENTS]"""
import os
import sys
from array import array

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../../tools"))
import verify_draw as v  # noqa: E402

first, last, count = map(int, sys.argv[1:4])
source, value = sys.argv[4], sys.argv[5]
spare = int(sys.argv[6]) if len(sys.argv) > 6 else 0
runs = (array("i"), array("i"))
announced = v.announcement(first, last, count, runs, source)
floors = v.draw(first, last, runs, announced, value, count + spare)
sys.stdout.write(announced.decode() + v.line("value", value)
                 + v.line("winners", v.listing(floors[:count]))
                 + v.line("replacements", v.listing(floors[count:]))
                 + v.line("fingerprint", v.hashlib.sha256(announced).hexdigest()))
