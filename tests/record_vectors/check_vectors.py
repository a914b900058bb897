#!/usr/bin/python3
"""Runs a verifier on every record in cases.tsv, from a file and from standard input, and
holds it to the verdict, the detail and the round the table gives: the recomputed values
as printed, or the code and line of an unreadable record; and the drand quicknet round
line after the verdict, or none. Then the records too large to commit, written here to a
temporary folder: the verifier must give their verdicts too, within the work the
record's length allows (the time of each is printed, not held to a limit). And the
cheating host's table, cheating_host.tsv, held to what its records and the real rounds
say the page's drand check must find.

Usage: check_vectors.py [VERIFIER...]   (default: /usr/bin/python3 tools/verify_draw.py)
"""
import datetime
import hashlib
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "tests" / "data" / "public_draw"
sys.path.insert(0, str(ROOT / "tools"))
import verify_draw as v  # noqa: E402

REPORT = re.compile(r"different (fingerprint|winners|replacements)\n"
                    r"  claimed:    ([^\n]*)\n  recomputed: ([^\n]*)\n")
UNREADABLE = re.compile(r"(?:floordraw|verify_draw\.py): unreadable record(?:, line (\d+))? "
                        r"\(([a-z0-9-]+)\): [^\n]+\n")
ROUND_LINE = re.compile(r"drand quicknet round ([1-9][0-9]*): produced [^\n]*\n\Z")


def round_line(n):
    """The line said after the verdict of a record whose source names round n."""
    at = datetime.datetime.fromtimestamp(1692803367 + 3 * (n - 1), datetime.timezone.utc)
    beijing = at + datetime.timedelta(hours=8)
    utc, beijing = at.strftime("%Y-%m-%d %H:%M:%S"), beijing.strftime("%Y-%m-%d %H:%M:%S")
    return f"drand quicknet round {n}: produced {utc} UTC, {beijing} Beijing time\n"


def run(command, path, stdin):
    """(verdict, detail, round, what is wrong with the output) of one run."""
    if stdin:
        with open(path, "rb") as f:
            done = subprocess.run(command, stdin=f, capture_output=True, timeout=600)
    else:
        done = subprocess.run(command + [str(path)], capture_output=True, timeout=600)
    out, err = done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")
    verdict, detail, problems, named = done.returncode, None, [], "-"
    if verdict in (0, 1) and (m := ROUND_LINE.search(out)):
        named, out = m[1], out[:m.start()]
        if m[0] != round_line(int(m[1])):
            problems.append(f"the round's times are wrong: {m[0]!r}")
    if verdict == 0:
        detail = "-" if out == "verified\n" else None
    elif verdict == 1:
        found = REPORT.findall(out)
        if found and not REPORT.sub("", out):
            detail = ";".join(f"{key}={recomputed}" for key, _, recomputed in found)
        if any(claimed == recomputed for _, claimed, recomputed in found):
            problems.append("a field reported as different is not")
    elif verdict == 2 and (m := UNREADABLE.fullmatch(err)) and not out:
        detail = m[2] + (f"@{m[1]}" if m[1] else "")
    if verdict in (0, 1) and err:
        problems.append("standard error is not empty")
    if detail is None:
        problems.append(f"output not as printed by the doc: {out[:300]!r} {err[:300]!r}")
    return verdict, detail, named, problems


def hostile(folder):
    """(name, path, verdict, detail, round) of records written here: too large to commit."""
    d = (DATA / "drand_exclusions_replacements.txt").read_text("utf-8")
    lines = d.split("\n")

    def write(name, *chunks):
        path = folder / name
        with open(path, "wb") as f:
            for chunk in chunks:
                f.write(chunk)
        return path

    # The whole 32-bit range, count 2^31 - 1 and a true fingerprint, one winner listed.
    count = 2**31 - 1
    announced = v.announcement(-2**31, 2**31 - 1, count, ([], []), "比特币第 930000 个区块的哈希")
    big = (announced.decode() + "value: 00000000000000000001\nwinners: 5\nreplacements:\n"
           f"fingerprint: {hashlib.sha256(announced).hexdigest()}\n").encode()
    yield ("count_full_range", write("count.txt", big), 1,
           f"winners=(not drawn: the record lists 1 winners, count is {count})", "-")
    many = 50 * 2**20 // 3  # "1, " a floor
    yield ("replacements_50mb", write("replacements.txt", "\n".join(lines[:8]).encode(),
                                      b"\nreplacements: " + b"1, " * many + b"1\n",
                                      lines[9].encode() + b"\n"),
           2, "replacements-above-eligible@9", "-")
    yield ("number_50mb", write("number.txt", "\n".join(lines[:7]).encode(),
                                b"\nwinners: 64, 62, 4" + b"8" * (50 * 2**20) + b"\n",
                                "\n".join(lines[8:]).encode()),
           2, "bad-number@8", "-")
    yield ("junk_20mb_before", write("junk.txt", "顶 up ".encode() * (20 * 2**20 // 7),
                                     b"\n", d.encode()), 0, "-", "1234567")
    # Over the limit by one byte, a record that would verify if it were read whole.
    pad = v.LIMIT + 1 - len(d.encode())
    yield ("too_large", write("large.txt", d.encode(), b" " * pad), 2, "too-large", "-")


def levers(rows):
    """What is wrong with cheating_host.tsv: each lever's record must be a row of cases.tsv,
    and its beacon what the page's drand check makes of that record and the served round."""
    randomness = {r["round"]: r["randomness"] for r in json.loads(
        (ROOT / "web" / "test" / "data" / "quicknet-rounds.json").read_text("utf-8"))["rounds"]}
    cases = {row[0]: row for row in rows}
    for line in (DATA / "cheating_host.tsv").read_text("utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        lever, name, served, beacon, _ = line.split("\t")
        if name not in cases:
            yield f"lever {lever}: {name} is not a row of cases.tsv"
            continue
        _, verdict, _, named, _ = cases[name]
        if served != "-" and int(served) not in randomness:
            yield f"lever {lever}: round {served} is not among the real rounds the relay has"
        if verdict != "0":
            expected = "unverified"
        elif named == "-":
            expected = "none"
        elif served != named:
            yield f"lever {lever}: the relay serves round {served}, the source names {named}"
            continue
        else:
            value, drand = v.fields((DATA / name).read_bytes())["value"][1], randomness[int(served)]
            words = value.split(" ")
            expected = ("matches" if value == drand else
                        "holds" if len(words) > 1 and drand in words else "differs")
        if beacon != expected:
            yield f"lever {lever}: the page's check must say {expected}, not {beacon}"


def main(argv):
    command = argv[1:] or ["/usr/bin/python3", str(ROOT / "tools" / "verify_draw.py")]
    rows = [line.split("\t") for line in (DATA / "cases.tsv").read_text("utf-8").splitlines()
            if line and not line.startswith("#")]
    failures = []
    listed = {row[0] for row in rows}
    tables = {"cases.tsv", "rounds.tsv", "cheating_host.tsv"}
    unlisted = sorted(p.name for p in DATA.iterdir() if p.name not in listed | tables)
    if unlisted:
        failures.append(f"records without a row in cases.tsv: {', '.join(unlisted)}")
    failures += levers(rows)

    def expect(name, path, verdict, detail, named, what):
        for stdin in (False, True):
            got, got_detail, got_named, problems = run(command, path, stdin)
            if (got, got_detail, got_named) != (int(verdict), detail, named) or problems:
                via = "standard input" if stdin else "a file"
                failures.append(f"{name} ({what}) from {via}: expected {verdict} {detail} round "
                                f"{named}, got {got} {got_detail} round {got_named}; "
                                + "; ".join(problems))

    for name, verdict, detail, named, what in rows:
        expect(name, DATA / name, verdict, detail, named, what)
    with tempfile.TemporaryDirectory() as folder:
        for name, path, verdict, detail, named in hostile(pathlib.Path(folder)):
            start = time.monotonic()
            expect(name, path, verdict, detail, named, f"{os.path.getsize(path)} bytes")
            print(f"{name}: {os.path.getsize(path)} bytes, {time.monotonic() - start:.2f} s "
                  "(a file and standard input)")
            path.unlink()
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    print(f"{len(rows)} records and 5 written here, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
