#!/usr/bin/env python3
"""Writes app/entry/startup_order.txt: the functions of the application library that a start runs,
in the order they first appear, for lld's --symbol-ordering-file (cmake/Toolchain.cmake). Laid out
next to each other they fill a few hundred kilobytes of the library instead of pages all over its
eight megabytes, so a start maps and faults in less of it.

Both start-up cases of startup.py are recorded under callgrind: a new user up to the sign-in page,
then a signed-in user up to home with the demo's ledgers (against the loopback test server). Run it
again after large changes to start-up; names that no longer exist are passed over by the linker, so
a stale list only costs locality.

    python3 benchmarks/startup_order.py [--build build] [--seconds 60]

Needs valgrind; without a display it runs itself under xvfb-run.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402  (the benchmark's server and home-folder helpers)

LIBRARY = "libapp.so"
ORDER_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "entry", "startup_order.txt")


def executed_functions(profile):
    """Mangled names of the library's functions in a callgrind profile, in order of first appearance."""
    names, seen, in_library = [], set(), False
    with open(profile, errors="replace") as f:
        for line in f:
            if line.startswith("ob="):
                in_library = line[3:].strip().endswith(LIBRARY)
            elif line.startswith("fn=") and in_library:
                name = line[3:].strip()
                # Addresses without a symbol ("0x...") cannot be ordered.
                if name not in seen and not name.startswith("0x"):
                    seen.add(name)
                    names.append(name)
    return names


def record(app, env, seconds, profile):
    # Interrupted after the given time: callgrind writes its profile on SIGINT.
    subprocess.run(["timeout", "-s", "INT", str(seconds), "valgrind", "--tool=callgrind", "--demangle=no",
                    "--compress-strings=no", "--compress-pos=no", f"--callgrind-out-file={profile}", app],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    if not os.path.exists(profile):
        sys.exit(f"callgrind wrote no profile for {app}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=int, default=60, help="how long each recorded start runs under callgrind")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY") and not os.environ.get("STARTUP_ORDER_UNDER_XVFB"):
        env = dict(os.environ, STARTUP_ORDER_UNDER_XVFB="1")
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1600x900x24", sys.executable] + sys.argv, env=env)
    if shutil.which("valgrind") is None:
        sys.exit("valgrind is missing (apt-get install valgrind)")
    app = os.path.join(args.build, "bundle", "quillbook")
    sign_in = os.path.join(args.build, "benchmarks", "startup_sign_in")
    for path in (app, sign_in):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build it first (cmake --build {args.build})")
    base_env = dict(os.environ)
    base_env.pop("QT_QPA_PLATFORM", None)
    server = startup.start_server(args.build)
    work = tempfile.mkdtemp(prefix="quillbook-order-")
    try:
        names = []
        # A new user: the splash and the sign-in page.
        new_home = os.path.join(work, "new")
        os.makedirs(new_home)
        record(app, startup.home_env(base_env, new_home), args.seconds, os.path.join(work, "sign-in.out"))
        names += executed_functions(os.path.join(work, "sign-in.out"))
        # A signed-in user: the splash and home.
        signed_home = os.path.join(work, "signed")
        os.makedirs(signed_home)
        signed = subprocess.run([sign_in, "13800000001", "demo-alice-2024"], env=startup.home_env(base_env, signed_home),
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if signed.returncode != 0:
            sys.exit("startup_sign_in failed:\n" + signed.stderr[-2000:])
        record(app, startup.home_env(base_env, signed_home), args.seconds, os.path.join(work, "home.out"))
        seen = set(names)
        names += [n for n in executed_functions(os.path.join(work, "home.out")) if n not in seen]
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if server is not None:
            server.terminate()
            server.wait()
    if len(names) < 100:
        sys.exit(f"only {len(names)} functions recorded: did the application start?")
    with open(ORDER_FILE, "w") as f:
        f.write("\n".join(names) + "\n")
    print(f"{len(names)} functions written to {os.path.normpath(ORDER_FILE)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
