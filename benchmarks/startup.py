#!/usr/bin/env python3
"""Start-up benchmark: the application beside the floor (a minimal Qt Widgets program showing one
line of text, build/benchmarks/startup_floor), run in turns on one virtual display.

For each program it reports the median over the runs of: exec to the first painted frame (the
sign-in page for the application), the CPU time used by then, and the peak resident memory
3 seconds after exec; for the application also the median time of each start-up stage it writes
(QUILLBOOK_STARTUP_TRACE, see app/core/init/startup_trace.h).

    python3 benchmarks/startup.py [--build build] [--runs 9]

Without a display it runs itself under xvfb-run. Each run of the application starts with a fresh
home folder, as a new user would (no profile, the sign-in page first).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024


def cpu_ms(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / CLOCK_TICKS


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def run_once(command, frame_route, env, settle_s):
    """One launch: returns (stages {name: ms after exec}, frame ms, cpu ms at frame, peak MB)."""
    stages = {}
    frame = {}
    start_ns = time.monotonic_ns()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, errors="replace")

    def read():
        for line in proc.stderr:
            parts = line.split()
            if len(parts) < 3 or parts[0] != "startup-trace":
                continue
            name, ns = " ".join(parts[1:-1]), int(parts[-1])
            stages.setdefault(name, (ns - start_ns) / 1e6)
            if name == "frame " + frame_route and "cpu" not in frame:
                frame["cpu"] = cpu_ms(proc.pid)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    time.sleep(settle_s)
    peak = peak_rss_mb(proc.pid) if proc.poll() is None else float("nan")
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    reader.join(timeout=2)
    return stages, stages.get("frame " + frame_route), frame.get("cpu"), peak


def median(values):
    values = [v for v in values if v is not None and v == v]
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after exec when memory is read")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY") and not os.environ.get("STARTUP_BENCH_UNDER_XVFB"):
        env = dict(os.environ, STARTUP_BENCH_UNDER_XVFB="1")
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1600x900x24", sys.executable] + sys.argv,
                               env=env)

    app = os.path.join(args.build, "bundle", "quillbook")
    floor = os.path.join(args.build, "benchmarks", "startup_floor")
    for path in (app, floor):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build it first (cmake --build {args.build})")

    base_env = dict(os.environ, QUILLBOOK_STARTUP_TRACE="1")
    base_env.pop("QT_QPA_PLATFORM", None)
    results = {"floor": [], "app": []}
    # One warm-up launch of each fills the disk cache; it is not counted.
    for run in range(args.runs + 1):
        home = tempfile.mkdtemp(prefix="quillbook-startup-")
        try:
            env = dict(base_env, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
                       XDG_DATA_HOME=f"{home}/.local/share", XDG_CACHE_HOME=f"{home}/.cache")
            for name, command, route in (("floor", [floor], "-"), ("app", [app], "/login")):
                outcome = run_once(command, route, env, args.settle)
                if run > 0:
                    results[name].append(outcome)
        finally:
            shutil.rmtree(home, ignore_errors=True)

    print(f"{args.runs} runs each; medians")
    print(f"{'program':8} {'exec->first frame ms':>21} {'CPU ms by then':>15} {'peak RSS at {:.0f} s MB'.format(args.settle):>21}")
    summary = {}
    for name in ("floor", "app"):
        frame = median([r[1] for r in results[name]])
        cpu = median([r[2] for r in results[name]])
        peak = median([r[3] for r in results[name]])
        summary[name] = (frame, cpu, peak)
        print(f"{name:8} {frame:21.1f} {cpu:15.1f} {peak:21.1f}")
    ratios = [a / f if f else float("nan") for a, f in zip(summary["app"], summary["floor"])]
    print(f"{'app/floor':8} {ratios[0]:21.2f} {ratios[1]:15.2f} {ratios[2]:21.2f}")

    print("\napplication stages (ms after exec, median):")
    names = []
    for stages, *_ in results["app"]:
        for stage in stages:
            if stage not in names:
                names.append(stage)
    for stage in sorted(names, key=lambda s: median([r[0].get(s) for r in results["app"]])):
        print(f"  {median([r[0].get(stage) for r in results['app']]):8.1f}  {stage}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
