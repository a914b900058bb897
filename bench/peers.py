#!/usr/bin/python3
"""Python's random.sample and numpy's Generator.choice on the shapes
floordraw_bench times, side by side with the C++ figures from the same run.

usage: /usr/bin/python3 bench/peers.py PATH/TO/floordraw_bench [--quick] [--repeats N] [--json FILE]
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
except ImportError:
    np = None

SEED = 20240601
# Sizes whose estimated time exceeds this are skipped rather than waited for.
LIMIT_S = 20.0
# A single run slower than this is taken as the only sample.
SLOW_S = 2.0
# numpy and the draw are timed alternately this many times each, so load that
# comes and goes during the run falls on both alike.
ROUNDS = 2
BESIDE = "draw'"


def measure(fn, repeats):
    """Best of `repeats` runs after one warm-up, in ms; other load only ever adds time."""
    start = time.perf_counter()
    fn()
    warm = time.perf_counter() - start
    if warm >= SLOW_S:
        return warm * 1000.0
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
        if times[-1] >= SLOW_S:
            break
    return min(times) * 1000.0


def time_sample(lo, n, k, repeats):
    def run():
        random.sample(range(lo, lo + n), k)

    random.seed(SEED)
    return measure(run, repeats)


def time_numpy(lo, n, k, repeats):
    def run():
        np.random.default_rng(SEED).choice(n, size=k, replace=False) + lo

    return measure(run, repeats)


def time_draw(binary, lo, n, k, repeats):
    """The C++ draw of one shape alone, best of `repeats` after a warm-up, in ms."""
    args = [binary, "--draw", str(lo), str(lo + n - 1), str(k), "--repeats", str(repeats)]
    done = subprocess.run(args, check=True, capture_output=True, text=True)
    return float(done.stdout)


def time_numpy_beside_draw(binary):
    """A timer giving numpy's figure and the draw's, taken alternately."""
    def timer(lo, n, k, repeats):
        peer = draw = float("inf")
        for _ in range(ROUNDS):
            draw = min(draw, time_draw(binary, lo, n, k, repeats))
            peer = min(peer, time_numpy(lo, n, k, repeats))
        return peer, draw

    return timer


def fmt_ms(ms):
    return "-" if ms is None else f"{ms:.3f}"


def fmt_ratio(ratio):
    return "-" if ratio is None else f"{ratio:.2f}x"


class Peer:
    """One peer's timings within a group, skipping sizes it would take too long on."""

    def __init__(self, name, timer, available):
        self.name = name
        self.timer = timer
        self.available = available
        self.last = None  # (k, ms) of the last size actually run

    def run(self, lo, n, k, repeats):
        if not self.available:
            return None, "not installed"
        if self.last is not None:
            # Both peers do work proportional to k in every shape here.
            estimate_s = self.last[1] * k / self.last[0] / 1000.0
            if estimate_s > LIMIT_S:
                return None, f"skipped (est. {estimate_s:.0f} s)"
        ms = self.timer(lo, n, k, repeats)
        self.last = (k, ms[0] if isinstance(ms, tuple) else ms)
        return ms, None


def run_cpp(binary, quick, repeats):
    fd, path = tempfile.mkstemp(prefix="floordraw_bench_", suffix=".json")
    os.close(fd)
    try:
        args = [binary, "--json", path]
        if quick:
            args.append("--quick")
        if repeats is not None:
            args += ["--repeats", str(repeats)]
        sys.stdout.flush()
        subprocess.run(args, check=True)
        sys.stdout.flush()
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    finally:
        os.unlink(path)


GROUPS = [
    ("sparse", "sparse: k from 2^31 floors (0..2147483647)"),
    ("dense", "dense: n = 2k+1 floors (1..n)"),
    ("worst", "worst case: n = k+1 floors (1..n)"),
]


def compare(cpp, repeats, binary):
    sample_name = "random.sample"
    numpy_name = "numpy choice"
    print()
    print(f"peers, best of {repeats} after a warm-up; ratios = peer time / draw time "
          f"(above 1x: the draw is faster)")
    print(f"draw ms = the table's figure, beside random.sample; draw' ms = the draw timed "
          f"alternately with numpy, {ROUNDS} times each, beside numpy")
    if np is None:
        print("numpy not installed: its columns are left empty")
    else:
        print(f"numpy {np.__version__}: default_rng(seed).choice(n, size=k, replace=False) + lo")
    print(f"Python {sys.version.split()[0]}: random.sample(range(lo, hi + 1), k)")
    results = {}
    for group, title in GROUPS:
        print()
        print(title)
        print(f"{'k':>10} {'n':>11} {'draw ms':>11} {sample_name + ' ms':>18} {'vs draw':>9} "
              f"{BESIDE + ' ms':>11} {numpy_name + ' ms':>17} {'vs ' + BESIDE:>9}")
        peers = [Peer(sample_name, time_sample, True),
                 Peer(numpy_name, time_numpy_beside_draw(binary), np is not None)]
        results[group] = []
        for row in cpp[group]:
            k, n = row["k"], row["n"]
            lo = 0 if group == "sparse" else 1
            draw_ms = row["draw"]["best_ms"]
            cells = []
            entry = {"k": k, "n": n, "draw_ms": draw_ms}
            for peer in peers:
                ms, note = peer.run(lo, n, k, repeats)
                beside_ms = draw_ms
                if isinstance(ms, tuple):
                    ms, beside_ms = ms
                ratio = None if ms is None else ms / beside_ms
                cells.append((ms, note, ratio, beside_ms))
                entry[peer.name] = {"ms": ms, "note": note, "ratio": ratio, "draw_ms": beside_ms}
            results[group].append(entry)
            (s_ms, s_note, s_ratio, _), (n_ms, n_note, n_ratio, n_draw) = cells
            n_draw_cell = fmt_ms(n_draw if n_ms is not None else None)
            print(f"{k:>10} {n:>11} {draw_ms:>11.3f} {s_note or fmt_ms(s_ms):>18} "
                  f"{fmt_ratio(s_ratio):>9} {n_draw_cell:>11} {n_note or fmt_ms(n_ms):>17} "
                  f"{fmt_ratio(n_ratio):>9}", flush=True)
    return results


def find(rows, k):
    for row in rows:
        if row["k"] == k:
            return row
    return None


def goals(cpp, peers, window):
    """The lead's targets, each with the measured figure and whether it is met."""
    print()
    print("goals")
    lines = []

    def report(name, value, target, met):
        verdict = "not measured" if met is None else ("met" if met else "MISSED")
        lines.append((name, value, target, verdict))

    sparse = find(cpp["sparse"], 10**6)
    peer_sparse = find(peers["sparse"], 10**6)
    if sparse:
        r = sparse["draw"]["best_ms"] / sparse["floor"]["best_ms"]
        report("k=10^6 of 2^31: draw / floor", f"{r:.2f}x", "<= 3x", r <= 3)
    for name, target in (("random.sample", 40), ("numpy choice", 3)):
        p = peer_sparse[name] if peer_sparse else None
        if p and p["ratio"] is not None:
            report(f"k=10^6 of 2^31: {name} / draw", f"{p['ratio']:.1f}x", f">= {target}x",
                   p["ratio"] >= target)
        else:
            report(f"k=10^6 of 2^31: {name} / draw", (p or {}).get("note") or "-",
                   f">= {target}x", None)

    for group, shape in (("worst", "n=k+1"), ("dense", "n=2k+1")):
        for k, label in ((10**5, "10^5"), (10**6, "10^6"), (10**7, "10^7")):
            row = find(peers[group], k)
            p = row["numpy choice"] if row else None
            name = f"{shape}, k={label}: numpy choice / draw"
            if p and p["ratio"] is not None:
                report(name, f"{p['ratio']:.2f}x", ">= 1.5x", p["ratio"] >= 1.5)
            else:
                report(name, (p or {}).get("note") or "-", ">= 1.5x", None)

    # Click to every line, from the window benchmark run beside this one.
    for case, target_ms in (("10^6 of 2^31, result view", None),
                            ("10^8 of 10^8+1, result view", 1500)):
        ms = (window or {}).get(case)
        name = f"window: {case}, click to lines"
        target = "-" if target_ms is None else f"< {target_ms} ms"
        if ms is None:
            report(name, "-", target, None)
        else:
            report(name, f"{ms:.1f} ms", target, None if target_ms is None else ms < target_ms)

    width = max(len(line[0]) for line in lines)
    for name, value, target, verdict in lines:
        print(f"  {name:<{width}}  {value:>22}  target {target:<9} {verdict}")
    return [dict(zip(("goal", "measured", "target", "verdict"), line)) for line in lines]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", help="path to floordraw_bench")
    parser.add_argument("--quick", action="store_true", help="sizes up to 10^6, fewer repeats")
    parser.add_argument("--repeats", type=int, help="timed runs after the warm-up")
    parser.add_argument("--json", help="write every figure, C++ and peers, to this file")
    parser.add_argument("--window", help="figures written by floordraw_window_bench --json")
    args = parser.parse_args()
    window = None
    if args.window:
        with open(args.window, encoding="utf-8") as f:
            window = json.load(f)

    cpp = run_cpp(args.binary, args.quick, args.repeats)
    repeats = args.repeats or cpp["repeats"]
    peers = compare(cpp, repeats, args.binary)
    verdicts = goals(cpp, peers, window)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({"cpp": cpp, "peers": peers, "goals": verdicts}, f, indent=2)


if __name__ == "__main__":
    main()
