#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. CI runs this (through .ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The test build: Release, i.e. optimised and without debug information, in unity batches, compiled
# by clang and linked by lld (together about 60% of GCC's and GNU ld's time for a cold build: CI may
# build on two cores with an empty cache). A build folder configured before keeps its own settings.
start=$SECONDS
BUILD_TYPE="${BUILD_TYPE:-Release}" bash scripts/build.sh -DCMAKE_CXX_COMPILER=clang++ -DQB_LINKER=lld
echo "Build took $((SECONDS - start)) s"
cd "${BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
# The Windows host: cross-built and tested under wine (scripts/test_windows.sh).
bash "$OLDPWD/scripts/test_windows.sh"
