#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR) with Ninja. The run and test commands
# share this folder and its settings: clang and lld (the project's own choice), the Release build type
# unless BUILD_TYPE says otherwise. A folder configured with another compiler is configured afresh.
# BUILD_TARGETS (space-separated) builds only those targets and what they need; empty builds all.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
unset CXX
cache="$BUILD_DIR/CMakeCache.txt"
configure=()
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ ! -f "$cache" ]; then
  configure=(cmake -S . -B "$BUILD_DIR" -G Ninja)
else
  compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache" | head -n 1)"
  if [ -z "$compiler" ]; then
    # When the project picked clang itself the cache has no entry; CMake records it beside the cache.
    compiler="$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$BUILD_DIR"/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null | head -n 1)"
  fi
  case "$(basename "${compiler:-none}")" in
    clang++*) ;;
    *)
      echo "$BUILD_DIR was configured with ${compiler:-an unknown compiler}; configuring it afresh with clang."
      configure=(cmake --fresh -S . -B "$BUILD_DIR" -G Ninja)
      ;;
  esac
fi
if [ ${#configure[@]} -gt 0 ]; then
  "${configure[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "$@"
fi
targets=()
for target in ${BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$BUILD_DIR" --parallel "$(nproc)" "${targets[@]}"
