#!/usr/bin/env python3
"""Summarises bench/run's results as a Markdown report on standard output."""
import glob
import json
import os
import re
import sys

results, workloads = sys.argv[1], sys.argv[2]
POINTS_IN = 16384


def timing(path, name):
    """The median, mean and standard deviation of a command's runs."""
    with open(path) as f:
        for r in json.load(f)["results"]:
            if r["command"] == name:
                return r["median"], r["mean"], r["stddev"]
    return None, None, None


def restored_points(dir_):
    return sum((os.path.getsize(p) - 256) // 4 for p in glob.glob(os.path.join(dir_, "R*.SPC")))


out = []
jobs_seen = []
for path in sorted(glob.glob(os.path.join(results, "time-j*.json")),
                   key=lambda p: int(re.search(r"j(\d+)", p).group(1))):
    jobs = int(re.search(r"j(\d+)", path).group(1))
    jobs_seen.append((jobs, path))

if jobs_seen:
    # The median leads: one run held up by the machine (a write-back stall
    # can add a few hundred milliseconds) moves the mean far more.
    out.append("## Whole programs (hyperfine: median of the runs, and their mean)\n")
    out.append("| jobs | program | median (s) | mean (s) | ± | points | points/s | floor median (s) | "
               "ratio to floor (medians) | ratio (means) |")
    out.append("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    per_job = {"reducer": [], "restorer": []}
    for jobs, path in jobs_seen:
        for prog in ("reducer", "restorer"):
            t, m, sd = timing(path, prog)
            tf, mf, _ = timing(path, "floor-" + prog)
            points = jobs * POINTS_IN if prog == "reducer" else restored_points(
                os.path.join(workloads, f"j{jobs}"))
            per_job[prog].append((jobs, t / jobs))
            out.append(f"| {jobs} | {prog} | {t:.4f} | {m:.4f} | {sd:.4f} | {points} | {points / t:,.0f} | "
                       f"{tf:.4f} | {t / tf:.2f} | {m / mf:.2f} |")
    out.append("\n## Cost per job (linearity)\n")
    out.append("| program | " + " | ".join(f"{j} jobs (ms/job)" for j, _ in jobs_seen) +
               " | largest / smallest |")
    out.append("|---|" + "---:|" * (len(jobs_seen) + 1))
    for prog, rows in per_job.items():
        vals = [v for _, v in rows]
        out.append(f"| {prog} | " + " | ".join(f"{v * 1000:.3f}" for v in vals) +
                   f" | {max(vals) / min(vals):.2f} |")

def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


pairs = sorted(glob.glob(os.path.join(results, "pair-*.json")))
if pairs:
    out.append("\n## Paired rounds (200 jobs: each round times a program and its floor within the same second)\n")
    out.append("| program | rounds | median time (s) | median floor (s) | median ratio | lowest ratio | highest ratio |")
    out.append("|---|---:|---:|---:|---:|---:|---:|")
    for prog in ("reducer", "restorer"):
        times, floors, ratios = [], [], []
        for path in pairs:
            runs = {r["command"]: r for r in json.load(open(path))["results"]}
            if prog in runs and "floor-" + prog in runs:
                t, tf = runs[prog]["median"], runs["floor-" + prog]["median"]
                times.append(t)
                floors.append(tf)
                ratios.append(t / tf)
        if ratios:
            out.append(f"| {prog} | {len(ratios)} | {median(times):.4f} | {median(floors):.4f} | "
                       f"{median(ratios):.2f} | {min(ratios):.2f} | {max(ratios):.2f} |")

mem = []
for prog in ("reducer", "restorer", "floor"):
    p = os.path.join(results, f"memory-{prog}.txt")
    if os.path.exists(p):
        m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(p).read())
        if m:
            mem.append((prog, int(m.group(1))))
if mem:
    out.append("\n## Peak memory (200 jobs, /usr/bin/time -v)\n")
    out.append("| program | maximum resident set (KiB) | MiB |")
    out.append("|---|---:|---:|")
    for prog, kb in mem:
        out.append(f"| {prog} | {kb} | {kb / 1024:.2f} |")

micro = os.path.join(results, "micro.json")
if os.path.exists(micro):
    out.append("\n## Hot paths (Google Benchmark)\n")
    out.append("| benchmark | time per call (ns) | calls/s |")
    out.append("|---|---:|---:|")
    for b in json.load(open(micro))["benchmarks"]:
        unit = {"ns": 1, "us": 1e3, "ms": 1e6}[b.get("time_unit", "ns")]
        ns = b["real_time"] * unit
        out.append(f"| {b['name']} | {ns:.1f} | {1e9 / ns:,.0f} |")

print("\n".join(out))
