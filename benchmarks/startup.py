#!/usr/bin/env python3
"""Start-up benchmark: the application beside the floor (a minimal Qt Widgets program showing one
line of text, build/benchmarks/startup_floor) and the floor at the application's window size with a
line of Chinese text ("floor-app"), run in turns on one virtual display, all pinned to one processor.

For each program it reports the median over the runs of: exec to the first painted frame and to the
frame of the page the case waits for, the CPU time (all threads) used by then, and the peak
resident memory a few seconds after exec; for the application also the median time of each
start-up stage it writes (QUILLBOOK_STARTUP_TRACE, see app/core/init/startup_trace.h). Two cases:

  sign-in  a new user: a fresh home folder, the splash, then the sign-in page ("/login");
  home     a signed-in user: a home folder in which build/benchmarks/startup_sign_in signed in
           (not timed), the splash, then home with the demo's ledgers ("/home"), against the
           loopback test server with the demo on the build's port (started here unless one answers).

    python3 benchmarks/startup.py [--build build] [--runs 9] [--cases sign-in,home] [--cpu N]
                                  [--baseline OTHER_BUILD]

--baseline runs the bundle of another build folder too, in the same turns (a before-and-after
comparison under the same load). Without a display it runs itself under xvfb-run.
"""
import argparse
import glob
import os
import re
import socket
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
    """CPU time of every thread of the process so far; the scheduler's nanoseconds where it keeps
    them, else the clock ticks of /proc/<pid>/stat."""
    total_ns = 0
    try:
        for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
            with open(path) as f:
                total_ns += int(f.read().split()[0])
        if total_ns > 0:
            return total_ns / 1e6
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / CLOCK_TICKS


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def parse_trace(line):
    """(stage, steady ns, CPU ns or None) of a "startup-trace <stage> <steady ns> [<cpu ns>]" line."""
    parts = line.split()
    if len(parts) < 3 or parts[0] != "startup-trace":
        return None
    if len(parts) >= 4 and parts[-1].isdigit() and parts[-2].isdigit():
        return " ".join(parts[1:-2]), int(parts[-2]), int(parts[-1])
    if parts[-1].isdigit():
        return " ".join(parts[1:-1]), int(parts[-1]), None
    return None


def run_once(command, page_route, env, settle_s, cpu):
    """One launch: {stages: {name: ms after exec}, first: first frame ms, page: the page's frame ms,
    cpu: CPU ms at the page's frame, peak: peak MB}."""
    stages = {}
    cpu_at = {}
    start_ns = time.monotonic_ns()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, errors="replace",
                            preexec_fn=(lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None)

    def read():
        for line in proc.stderr:
            trace = parse_trace(line)
            if trace is None:
                continue
            name, ns, cpu_ns = trace
            if name in stages:
                continue
            stages[name] = (ns - start_ns) / 1e6
            cpu_at[name] = cpu_ns / 1e6 if cpu_ns is not None else cpu_ms(proc.pid)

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
    # The first frame that shows a page; the host's empty window painted while start-up waits on
    # something does not count (the floor's one frame is "-").
    frames = [ms for name, ms in stages.items() if name.startswith("frame ") and name != "frame -"]
    frames = frames or [ms for name, ms in stages.items() if name == "frame -"]
    page = "frame " + page_route
    return {"stages": stages, "cpu_at": cpu_at, "first": min(frames) if frames else None, "page": stages.get(page),
            "cpu": cpu_at.get(page), "peak": peak}


def median(values):
    values = [v for v in values if v is not None and v == v]
    return statistics.median(values) if values else float("nan")


def answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def server_port(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            match = re.search(r"^QB_TEST_SERVER_PORT:\w+=(\d+)$", f.read(), re.M)
            return int(match.group(1)) if match else 18765
    except OSError:
        return 18765


def start_server(build):
    """The loopback server with the demo on the build's port, or None when one answers there."""
    port = server_port(build)
    if answers(port):
        return None
    server = subprocess.Popen([os.path.join(build, "tests", "server", "quillbook_test_server"), "--port", str(port),
                               "--demo", "--lifetime-seconds", "3600"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if answers(port):
            return server
        time.sleep(0.05)
    server.kill()
    sys.exit(f"the test server did not answer on port {port}")


def home_env(base_env, home):
    return dict(base_env, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
                XDG_CACHE_HOME=f"{home}/.cache")


def report(case, results, settle):
    print(f"\n{case}: {len(results['app'])} runs each, medians")
    header = f"{'program':14} {'first frame ms':>15} {'page frame ms':>14} {'CPU ms by page':>15} {'peak RSS MB':>12}"
    print(header)
    summary = {}
    for name in results:
        row = tuple(median([r[key] for r in results[name]]) for key in ("first", "page", "cpu", "peak"))
        summary[name] = row
        print(f"{name:14} {row[0]:15.1f} {row[1]:14.1f} {row[2]:15.1f} {row[3]:12.1f}")
    for reference in ("floor", "floor-app"):
        for name in results:
            if name.startswith("floor"):
                continue
            ratios = [a / f if f else float("nan") for a, f in zip(summary[name], summary[reference])]
            label = f"{name}/{reference}"
            print(f"{label:18} {ratios[0]:11.2f} {ratios[1]:14.2f} {ratios[2]:15.2f} {ratios[3]:12.2f}")
    print(f"(peak RSS read {settle:.0f} s after exec; the floor's page is its one frame)")
    print(f"\n{case}: application stages (ms after exec / CPU ms by then, median):")
    names = []
    for run in results["app"]:
        for stage in run["stages"]:
            if stage not in names:
                names.append(stage)
    for stage in sorted(names, key=lambda s: median([r["stages"].get(s) for r in results["app"]])):
        wall = median([r["stages"].get(stage) for r in results["app"]])
        cpu = median([r["cpu_at"].get(stage) for r in results["app"]])
        print(f"  {wall:8.1f} {cpu:8.1f}  {stage}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after exec when memory is read")
    parser.add_argument("--cases", default="sign-in,home", help="sign-in, home or both")
    parser.add_argument("--cpu", type=int, default=None,
                        help="processor every launch is pinned to (default: the last one this process may use)")
    parser.add_argument("--baseline", default=None, help="another build folder whose bundle runs in the same turns")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY") and not os.environ.get("STARTUP_BENCH_UNDER_XVFB"):
        env = dict(os.environ, STARTUP_BENCH_UNDER_XVFB="1")
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1600x900x24", sys.executable] + sys.argv,
                               env=env)

    app = os.path.join(args.build, "bundle", "quillbook")
    floor = os.path.join(args.build, "benchmarks", "startup_floor")
    sign_in = os.path.join(args.build, "benchmarks", "startup_sign_in")
    cases = [c.strip() for c in args.cases.split(",") if c.strip()]
    # "floor-app": the floor at the application's window size with a line of Chinese text (its back
    # buffer and a CJK font), what any program of this size and script pays.
    programs = [("floor", [floor]), ("floor-app", [floor, "--like-app"]), ("app", [app])]
    if args.baseline:
        programs.append(("baseline", [os.path.join(args.baseline, "bundle", "quillbook")]))
    needed = [command[0] for _, command in programs] + ([sign_in] if "home" in cases else [])
    for path in needed:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build it first (cmake --build {args.build})")
    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    print(f"every launch pinned to processor {cpu}; load average {os.getloadavg()[0]:.1f} "
          f"on {os.cpu_count()} processors at the start")

    base_env = dict(os.environ, QUILLBOOK_STARTUP_TRACE="1")
    base_env.pop("QT_QPA_PLATFORM", None)
    server = start_server(args.build) if "home" in cases else None
    try:
        for case in cases:
            route = {"sign-in": "/login", "home": "/home"}.get(case)
            if route is None:
                sys.exit(f"unknown case {case}")
            results = {name: [] for name, _ in programs}
            # One warm-up launch of each fills the disk cache; it is not counted.
            for run in range(args.runs + 1):
                prepared = tempfile.mkdtemp(prefix="quillbook-startup-")
                try:
                    if case == "home":
                        sign_in_env = {k: v for k, v in home_env(base_env, prepared).items()
                                       if k != "QUILLBOOK_STARTUP_TRACE"}
                        signed_in = subprocess.run([sign_in, "13800000001", "demo-alice-2024"], env=sign_in_env,
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                        if signed_in.returncode != 0:
                            sys.exit("startup_sign_in failed:\n" + signed_in.stderr[-2000:])
                    for name, command in programs:
                        # Every program starts from its own copy of the same home folder: a start
                        # writes to its data folder.
                        home = tempfile.mkdtemp(prefix="quillbook-startup-")
                        try:
                            shutil.copytree(prepared, home, dirs_exist_ok=True)
                            outcome = run_once(command, "-" if name.startswith("floor") else route, home_env(base_env, home),
                                               args.settle, cpu)
                        finally:
                            shutil.rmtree(home, ignore_errors=True)
                        if run > 0:
                            results[name].append(outcome)
                finally:
                    shutil.rmtree(prepared, ignore_errors=True)
            report(case, results, args.settle)
    finally:
        if server is not None:
            server.terminate()
            server.wait()
    print(f"\nload average {os.getloadavg()[0]:.1f} at the end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
