#!/usr/bin/python3
"""Runs tools/verify_draw.py on every record in cases.tsv, from a file and from standard
input, and holds it to the exit status and the differing fields the table names.

Usage: check_vectors.py [VERIFIER...]   (default: /usr/bin/python3 tools/verify_draw.py)
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "tests" / "data" / "public_draw"


def outcome(command, path, stdin):
    """(exit status, differing fields, what is wrong with the output, standard error) of one run."""
    if stdin:
        run = subprocess.run(command, input=path.read_bytes(), capture_output=True, timeout=60)
    else:
        run = subprocess.run(command + [str(path)], capture_output=True, timeout=60)
    out = run.stdout.decode("utf-8", "replace")
    report = r"different (\w+)\n  claimed: +(.*)\n  recomputed: +(.*)\n"
    fields = re.findall(report, out)
    problems = []
    if run.returncode == 0 and out != "verified\n":
        problems.append(f"exit 0 without 'verified' alone: {out!r}")
    if run.returncode == 1 and not re.fullmatch(f"({report})+", out):
        problems.append(f"each field needs its claimed and recomputed lines: {out!r}")
    if any(claimed == recomputed for _, claimed, recomputed in fields):
        problems.append(f"a field reported as different is not: {out!r}")
    if run.returncode == 2 and (out or not run.stderr):
        problems.append("exit 2 must say why on standard error, and nothing on standard output")
    complaint = run.stderr.decode("utf-8", "replace").strip()
    return run.returncode, {key for key, _, _ in fields}, problems, complaint


def main(argv):
    command = argv[1:] or [sys.executable, str(ROOT / "tools" / "verify_draw.py")]
    rows = [line.split("\t") for line in (DATA / "cases.tsv").read_text("utf-8").splitlines()
            if line and not line.startswith("#")]
    failures = []
    listed = {row[0] for row in rows}
    unlisted = sorted(p.name for p in DATA.iterdir() if p.name not in listed | {"cases.tsv"})
    if unlisted:
        failures.append(f"records without a row in cases.tsv: {', '.join(unlisted)}")
    for name, status, keys, what in rows:
        for stdin in (False, True):
            got_status, got_keys, problems, complaint = outcome(command, DATA / name, stdin)
            expected = set() if keys == "-" else set(keys.split(","))
            if (got_status, got_keys) != (int(status), expected) or problems:
                via = "standard input" if stdin else "a file"
                failures.append(f"{name} ({what}) from {via}: expected exit {status} with {keys}, "
                                f"got exit {got_status} with {','.join(sorted(got_keys)) or '-'}; "
                                + "; ".join(problems + [complaint]))
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    print(f"{len(rows)} records, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
