#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# The tests get their own unoptimised build folder: it compiles far faster, and the tests need no -O2.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export BUILD_DIR="${BUILD_DIR:-build-tests}"
BUILD_TYPE=Debug bash scripts/build.sh -DCMAKE_CXX_FLAGS_DEBUG=-O0
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
