#!/usr/bin/python3
"""Runs a verifier on every record in cases.tsv, from a file and from standard input, and
holds it to the verdict and the detail the table gives: the recomputed values as printed,
or the code and line of an unreadable record. Then the records too large to commit,
written here to a temporary folder: the verifier must give their verdicts too, within the
work the record's length allows (the time of each is printed, not held to a limit).

Usage: check_vectors.py [VERIFIER...]   (default: /usr/bin/python3 tools/verify_draw.py)
"""
import hashlib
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


def run(command, path, stdin):
    """(verdict, detail, what is wrong with the output) of one run."""
    if stdin:
        with open(path, "rb") as f:
            done = subprocess.run(command, stdin=f, capture_output=True, timeout=600)
    else:
        done = subprocess.run(command + [str(path)], capture_output=True, timeout=600)
    out, err = done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")
    verdict, detail, problems = done.returncode, None, []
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
    return verdict, detail, problems


def hostile(folder):
    """(name, path, verdict, detail) of records written here: too large to commit."""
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
           f"winners=(not drawn: the record lists 1 winners, count is {count})")
    many = 50 * 2**20 // 3  # "1, " a floor
    yield ("replacements_50mb", write("replacements.txt", "\n".join(lines[:8]).encode(),
                                      b"\nreplacements: " + b"1, " * many + b"1\n",
                                      lines[9].encode() + b"\n"),
           2, "replacements-above-eligible@9")
    yield ("number_50mb", write("number.txt", "\n".join(lines[:7]).encode(),
                                b"\nwinners: 64, 62, 4" + b"8" * (50 * 2**20) + b"\n",
                                "\n".join(lines[8:]).encode()),
           2, "bad-number@8")
    yield ("junk_20mb_before", write("junk.txt", "顶 up ".encode() * (20 * 2**20 // 7),
                                     b"\n", d.encode()), 0, "-")
    # Over the limit by one byte, a record that would verify if it were read whole.
    pad = v.LIMIT + 1 - len(d.encode())
    yield ("too_large", write("large.txt", d.encode(), b" " * pad), 2, "too-large")


def main(argv):
    command = argv[1:] or ["/usr/bin/python3", str(ROOT / "tools" / "verify_draw.py")]
    rows = [line.split("\t") for line in (DATA / "cases.tsv").read_text("utf-8").splitlines()
            if line and not line.startswith("#")]
    failures = []
    listed = {row[0] for row in rows}
    unlisted = sorted(p.name for p in DATA.iterdir() if p.name not in listed | {"cases.tsv"})
    if unlisted:
        failures.append(f"records without a row in cases.tsv: {', '.join(unlisted)}")

    def expect(name, path, verdict, detail, what):
        for stdin in (False, True):
            got, got_detail, problems = run(command, path, stdin)
            if (got, got_detail) != (int(verdict), detail) or problems:
                via = "standard input" if stdin else "a file"
                failures.append(f"{name} ({what}) from {via}: expected {verdict} {detail}, "
                                f"got {got} {got_detail}; " + "; ".join(problems))

    for name, verdict, detail, what in rows:
        expect(name, DATA / name, verdict, detail, what)
    with tempfile.TemporaryDirectory() as folder:
        for name, path, verdict, detail in hostile(pathlib.Path(folder)):
            start = time.monotonic()
            expect(name, path, verdict, detail, f"{os.path.getsize(path)} bytes")
            print(f"{name}: {os.path.getsize(path)} bytes, {time.monotonic() - start:.2f} s "
                  "(a file and standard input)")
            path.unlink()
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    print(f"{len(rows)} records and 5 written here, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
