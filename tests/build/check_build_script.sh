#!/usr/bin/env bash
# scripts/build.sh keeps a folder that clang configured, whether the compiler was named or the
# project picked it (then the cache has no entry for it), and configures afresh a folder that
# another compiler made. cmake is replaced by a stand-in that only prints what it is asked to do.
#
#   check_build_script.sh <source folder>
set -euo pipefail

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "cmake $*"\n' >"$work/bin/cmake"
chmod +x "$work/bin/cmake"

failures=0
# check <case> <the cache's compiler line, or empty> <the compiler CMake recorded> <afresh: yes|no>
check() {
  local name=$1 cached=$2 recorded=$3 expected=$4
  local dir="$work/$name" out got
  mkdir -p "$dir/CMakeFiles/3.25.1"
  touch "$dir/build.ninja"
  printf '%s\n' "$cached" >"$dir/CMakeCache.txt"
  printf 'set(CMAKE_CXX_COMPILER "%s")\n' "$recorded" >"$dir/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake"
  out=$(PATH="$work/bin:$PATH" BUILD_DIR="$dir" bash "$source_dir/scripts/build.sh")
  if grep -q -- '--fresh' <<<"$out"; then got=yes; else got=no; fi
  if [ "$got" = "$expected" ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name: configured afresh: $got, expected: $expected"
    echo "$out"
    failures=$((failures + 1))
  fi
}

check picked-by-the-project "" /usr/bin/clang++ no
check named "CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/clang++" /usr/bin/clang++ no
check named-with-version "CMAKE_CXX_COMPILER:STRING=clang++-14" /usr/bin/clang++-14 no
check gcc "CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/c++" /usr/bin/c++ yes

# The run command builds only what it runs; the test command everything.
targets_of() {
  local dir="$work/targets"
  mkdir -p "$dir/CMakeFiles/3.25.1"
  touch "$dir/build.ninja"
  printf '\n' >"$dir/CMakeCache.txt"
  printf 'set(CMAKE_CXX_COMPILER "/usr/bin/clang++")\n' >"$dir/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake"
  PATH="$work/bin:$PATH" BUILD_DIR="$dir" BUILD_TARGETS="$1" bash "$source_dir/scripts/build.sh" |
    sed -n 's/^cmake --build [^ ]* --parallel [0-9]*//p'
}
expect_targets() {
  local name=$1 asked=$2 expected=$3 got
  got=$(targets_of "$asked")
  if [ "$got" = "$expected" ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name: built with '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}
expect_targets everything "" ""
expect_targets two-targets "quillbook quillbook_test_server" " --target quillbook --target quillbook_test_server"
run_targets=$(sed -n 's/^BUILD_TARGETS="\([^"]*\)" bash scripts\/build.sh$/\1/p' "$source_dir/scripts/run.sh")
if [ "$run_targets" = "quillbook quillbook_test_server" ]; then
  echo "ok: the run command builds the bundle and the loopback server only"
else
  echo "FAILED: the run command builds '${run_targets:-everything}'"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
