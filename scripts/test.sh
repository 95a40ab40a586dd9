#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. CI runs this (through .ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The build the run command makes too (scripts/build.sh: one folder, clang and lld, Release, in unity
# batches; CI may build on two cores with an empty cache).
start=$SECONDS
bash scripts/build.sh
echo "Build took $((SECONDS - start)) s"
# The run command as a user runs it, in its smoke form: the application starts against the loopback
# server, shows the sign-in page and quits cleanly.
bash scripts/run.sh --smoke
cd "${BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
# The Windows host: cross-built and tested under wine (scripts/test_windows.sh).
bash "$OLDPWD/scripts/test_windows.sh"
